/*
 * Loads the string table once and answers text lookups from it. init starts _init, which waits for
 * the load, selects the first locale offered and only then sets text_table; until that moment
 * lookups return the key itself and the default language.
 */
#include "services/LocalizationService.h"

#include "engine/core/Log.h"

void LocalizationService::init() {
    // The login scene starts it each time it opens; one load is enough for the run.
    if (text_table || loading_) return;
    startCoroutine(_init(), "_init");
}

engine::Routine LocalizationService::_init() {
    loading_ = true;
    auto op = engine::localisation::loadTable(TABLE_NAME);
    co_await op;
    // Cleared on failure as well as success, and text_table stays null when the load fails or
    // offers no locale, so a later init tries again.
    loading_ = false;
    if (!op->succeeded()) co_return;  // the load has logged why
    auto locales = engine::localisation::availableLocales();
    if (locales.empty()) {
        engine::error("[LocalizationService] \"" + TABLE_NAME + "\" offers no locale");
        co_return;
    }
    engine::localisation::selectLocale(locales.front());
    text_table = op->table();
}

std::string LocalizationService::getString(const std::string& key) const {
    if (!text_table) {
        engine::warning("[LocalizationService] \"" + TABLE_NAME + "\" is not loaded yet; showing the key \"" + key +
                        "\"");
        return key;
    }
    if (auto text = text_table->lookup(key, getLanguageKey())) return *text;
    engine::warning("[LocalizationService] \"" + TABLE_NAME + "\" has no entry \"" + key + "\"");
    return key;
}

std::string LocalizationService::getLanguageKey() const {
    if (!text_table) return DEFAULT_LANGUAGE_KEY;
    const auto& selected = engine::localisation::selectedLocale();
    // An empty selection falls back to the default, so callers never get an empty language key.
    return selected.empty() ? DEFAULT_LANGUAGE_KEY : selected;
}
