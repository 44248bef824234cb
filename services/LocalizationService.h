#pragma once
// The app's localised texts: the string table "Text Table" and the selected locale, whose name is
// also the key of the web service's per-language message texts in a reply's "data".
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/platform/Localisation.h"
#include "services/Singleton.h"

class LocalizationService : public Singleton<LocalizationService> {
public:
    static inline const std::string TABLE_NAME = "Text Table";
    // The locale callers get before the table is loaded: the one the app's own failure replies use.
    static inline const std::string DEFAULT_LANGUAGE_KEY = "en";

    // The loaded table, none until _init has finished.
    std::shared_ptr<const engine::StringTable> text_table;

    // Starts _init as a routine of the service.
    void init();
    engine::Routine _init();

    // The text of key in the selected locale (falling back to the table's first locale); the key
    // itself, with a warning, when the table lacks it or is not loaded yet.
    std::string getString(const std::string& key) const;
    // The selected locale's name; "en" until the table is loaded.
    std::string getLanguageKey() const;

private:
    bool loading_ = false;
};
