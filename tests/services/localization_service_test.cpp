/*
 * Checks text look-up by key and locale, from the moment init is called to the table's arrival on
 * a later frame. init only starts the load, so the tests that need real text pump the engine
 * through loaded() first, while the first test reads the service in the gap before that. The
 * selected locale is engine-wide state, which is why it is reset both before and after each test.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Localisation.h"
#include "services/LocalizationService.h"

namespace {

class LocalizationServiceTest : public ServiceTest {
protected:
    void SetUp() override {
        engine::localisation::reset();
        engine::SceneManager::registerScene("Login", [](engine::Scene& s) { s.create("Canvas"); });
        ASSERT_TRUE(te.load("Login"));
        service = LocalizationService::Instance();
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override { engine::localisation::reset(); }

    // Runs frames until the table is there, and answers false if the 1.0f limit passes first.
    bool loaded() { return te.runUntil([&] { return service->text_table != nullptr; }, 1.0f); }

    LocalizationService* service = nullptr;
};

TEST_F(LocalizationServiceTest, BeforeTheTableLoadsKeysAndEnglishAreAnswered) {
    engine::LogCapture logs;
    service->init();
    EXPECT_EQ(service->text_table, nullptr);  // the table arrives on a later frame
    EXPECT_EQ(service->getString("get_otp"), "get_otp");
    EXPECT_EQ(service->getLanguageKey(), "en");
    EXPECT_TRUE(logs.contains("not loaded yet"));
}

TEST_F(LocalizationServiceTest, TheShippedTableOffersEveryKeyInBothLocales) {
    service->init();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(service->text_table->locales(), (std::vector<std::string>{"en", "cn"}));
    EXPECT_EQ(service->getLanguageKey(), "en");  // the first locale is selected

    for (const char* key : {"err_phone_numer_invalid", "err_otp_invalid", "get_otp"}) {
        SCOPED_TRACE(key);
        for (const char* locale : {"en", "cn"}) {
            auto text = service->text_table->find(key, locale);
            ASSERT_TRUE(text) << locale;
            EXPECT_FALSE(text->empty());
        }
    }
    EXPECT_EQ(service->getString("get_otp"), "Get code");

    // The selection goes to the engine, not to the service, so the next two checks show that the
    // service follows a change made after loading.
    ASSERT_TRUE(engine::localisation::selectLocale("cn"));
    EXPECT_EQ(service->getLanguageKey(), "cn");
    EXPECT_EQ(service->getString("get_otp"), *service->text_table->find("get_otp", "cn"));
}

TEST_F(LocalizationServiceTest, MissingKeyAnswersTheKeyWithAWarning) {
    service->init();
    ASSERT_TRUE(loaded());
    // Capture starts after loading, so the single line counted below comes from the look-up.
    engine::LogCapture logs;
    EXPECT_EQ(service->getString("no_such_key"), "no_such_key");
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].kind, engine::LogKind::Warning);
    EXPECT_TRUE(logs.contains("no_such_key"));
}

TEST_F(LocalizationServiceTest, StartingTwiceLoadsOnce) {
    service->init();
    service->init();
    ASSERT_TRUE(loaded());
    // Keeping the first table lets the comparison catch a later init that swaps in another one.
    auto table = service->text_table;
    service->init();
    te.frames(3);
    EXPECT_EQ(service->text_table, table);
}

}  // namespace
