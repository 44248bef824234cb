/*
 * Binds both buttons' clicks to the component's handlers; each click looks the component up again
 * through its Ref and does nothing if it is gone.
 */
#include "services/RetryDownloadController.h"

#include "engine/ui/Button.h"

void RetryDownloadController::start() {
    auto self = ref<RetryDownloadController>();
    if (auto* b = cancelButton.get())
        b->onClick.add([self] {
            if (auto* c = self.get()) c->OnCancelButtonClicked();
        });
    if (auto* b = retryButton.get())
        b->onClick.add([self] {
            if (auto* c = self.get()) c->OnRetryButtonClicked();
        });
}
