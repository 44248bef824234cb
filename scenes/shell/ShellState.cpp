#include "scenes/shell/ShellState.h"

#include "services/GameService.h"

namespace {
// Writes the flag when the service carries it; the service gains its shared fields separately,
// and until then there is nothing to clear.
template <class Service>
void clearWinOf(Service& service) {
    if constexpr (requires { service.game_win; }) service.game_win = false;
}
}  // namespace

void clearGameWinFlag() {
    if (auto* service = GameService::Instance()) clearWinOf(*service);
}
