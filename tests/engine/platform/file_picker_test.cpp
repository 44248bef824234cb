/*
 * Drives a scripted picker through whole requests. Opening returns an operation at once; a result
 * queued beforehand reaches it when the frame hooks run, while a request with nothing queued stays
 * open until the test finishes it by hand. An operation takes one result, which the callback and
 * the stored result then share.
 */
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/platform/FilePicker.h"

using namespace engine;
using platform_test::stepFrameHooks;

TEST(ScriptedFilePicker, QueuedResultsArriveOnTheNextFrameOnce) {
    ScriptedFilePicker picker;
    picker.queueChoice({"/home/kid/b.png", "/home/kid/a.png"});
    picker.queueCancel();

    FilePickerRequest many;
    many.multiple = true;
    int calls = 0;
    FilePickerResult seen;
    auto op = picker.open(many, [&](const FilePickerResult& r) {
        ++calls;
        seen = r;
    });
    EXPECT_EQ(op->request().title, "Load");
    EXPECT_EQ(op->request().confirmLabel, "Select");
    EXPECT_FALSE(op->isDone());
    stepFrameHooks();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.success);
    EXPECT_EQ(seen.paths, (std::vector<std::string>{"/home/kid/b.png", "/home/kid/a.png"}));  // the user's order
    // The operation is already done, so this second finish must change neither the callback count
    // nor the two stored paths.
    op->finish({true, {"/other"}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(op->result().paths.size(), 2u);

    auto cancelled = picker.open({});
    stepFrameHooks();
    EXPECT_TRUE(cancelled->isDone());
    EXPECT_FALSE(cancelled->result().success);
}

TEST(ScriptedFilePicker, StaysOpenUntilClosedAndASingleChoiceKeepsOnePath) {
    ScriptedFilePicker picker;
    auto op = picker.open({});  // single selection
    stepFrameHooks();
    EXPECT_FALSE(op->isDone());
    ASSERT_EQ(picker.opened().size(), 1u);
    picker.opened()[0]->finish({true, {"/a.png", "/b.png"}});
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->result().paths, std::vector<std::string>{"/a.png"});

    auto failed = picker.open({});
    // A failed result drops the paths handed in with it, so a reader that skips the success flag
    // still gets an empty list.
    failed->finish({false, {"/ignored"}});
    EXPECT_TRUE(failed->result().paths.empty());
}
