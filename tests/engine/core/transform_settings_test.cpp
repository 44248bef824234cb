/*
 * Checks transforms and hierarchy, object templates, stored settings and file removal. The scene
 * tests build objects in a registered scene, load it, then look them up by name and change them
 * directly. The settings test goes through the file on disk, reloading to make sure that values
 * were really written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/epsilon.hpp>

#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}
}  // namespace

TEST(Transform, ParentingKeepsOrMovesWorldPlacement) {
    testkit::TestEngine te;
    SceneManager::registerScene("S", [](Scene& s) {
        auto& p = s.create("Parent");
        p.transform().setLocalPosition({10, 0, 0});
        p.transform().setLocalEulerAngles({0, 0, 90});
        p.transform().setLocalScale({2, 2, 1});
        auto& c = s.create("Child");
        c.transform().setLocalPosition({1, 1, 0});
    });
    ASSERT_TRUE(te.load("S"));
    auto* parent = te.find("Parent");
    auto* child = te.find("Child");

    // With true, the local values are worked out anew so that the child stays at world (1,1,0)
    // under the moved, turned and scaled parent.
    child->setParent(parent, true);
    EXPECT_TRUE(near(child->transform().position(), {1, 1, 0}));
    EXPECT_EQ(te.find("Parent/Child"), child);
    EXPECT_EQ(parent->transform().find("Child"), &child->transform());

    // Detaching with true leaves the child at (1,1,0) with no turn of its own. Attaching with
    // false then keeps those numbers as local ones: (1,1) becomes (2,2), then (-2,2), then (8,2).
    child->setParent(nullptr, true);
    child->setParent(parent, false);
    // (1,1) scaled by 2 then turned a quarter anticlockwise, then moved by (10,0).
    EXPECT_TRUE(near(child->transform().position(), {8, 2, 0}));
    EXPECT_TRUE(near(child->transform().eulerAngles(), {0, 0, 90}, 1e-3f));

    // World scale is the product along the parents, sign included: -1 times 2 gives -2 on x.
    child->transform().setLocalScale({-1, 1, 1});
    EXPECT_TRUE(near(child->transform().lossyScale(), {-2, 2, 1}));
}

TEST(Transform, EulerRoundTripAndSiblingOrder) {
    // The 270 must come back as 270 and not as the equal turn -90, so the angles are compared as
    // numbers. The last case turns about all three axes, which shows up a mismatch in their order.
    for (glm::vec3 e : {glm::vec3(0, 0, 45), glm::vec3(30, 0, 0), glm::vec3(0, 270, 0), glm::vec3(10, 20, 30)}) {
        glm::vec3 back = Transform::quatToEuler(Transform::eulerToQuat(e));
        EXPECT_TRUE(near(back, e, 1e-3f)) << e.x << "," << e.y << "," << e.z;
    }
    testkit::TestEngine te;
    SceneManager::registerScene("S", [](Scene& s) {
        auto& root = s.create("Root");
        for (const char* n : {"a", "b", "c"}) root.createChild(n).setActive(n[0] != 'b');
    });
    ASSERT_TRUE(te.load("S"));
    auto* root = te.find("Root");
    EXPECT_EQ(root->childCount(), 3) << "inactive children count too";
    root->find("c")->transform().setAsFirstSibling();
    EXPECT_EQ(root->child(0)->name(), "c");
    EXPECT_EQ(root->find("c")->transform().siblingIndex(), 0);
    destroy(root->find("a"));
    EXPECT_EQ(root->childCount(), 3) << "a destroyed child leaves at the end of the frame";
    te.frames(1);
    EXPECT_EQ(root->childCount(), 2);
}

namespace {
class Spin : public Behaviour {
public:
    // Starts at 0, so a copied component can be told from a freshly made one.
    int value = 0;
    LUMORA_CLONEABLE(Spin)
};
}  // namespace

TEST(Templates, InstantiateByPathAndCopyOfLiveObject) {
    testkit::TestEngine te;
    Templates::add("UI/Toast", [](GameObject& root) {
        root.add<Spin>().value = 7;
        root.createChild("Label");
    });
    SceneManager::registerScene("S", [](Scene& s) { s.create("Holder"); });
    ASSERT_TRUE(te.load("S"));
    auto* holder = te.find("Holder");
    auto* copy = Templates::instantiate("UI/Toast", holder);
    ASSERT_NE(copy, nullptr);
    // The name comes from the last part of the path plus a suffix; copying the copy adds the
    // suffix again.
    EXPECT_EQ(copy->name(), "Toast(Clone)");
    EXPECT_EQ(copy->parent(), holder);
    ASSERT_NE(copy->get<Spin>(), nullptr);
    EXPECT_TRUE(copy->get<Spin>()->awoken());

    // Differs from the 7 set by the template, so finding 9 in the second object shows that it was
    // copied from the live one and not built again.
    copy->get<Spin>()->value = 9;
    auto* second = Templates::instantiate(*copy, holder);
    EXPECT_EQ(second->name(), "Toast(Clone)(Clone)");
    EXPECT_EQ(second->get<Spin>()->value, 9);
    EXPECT_NE(second->find("Label"), nullptr);

    LogCapture log;
    EXPECT_EQ(Templates::instantiate("Missing"), nullptr);
    EXPECT_TRUE(log.contains("Missing"));
}

TEST(Settings, RoundTripAndCorruptFile) {
    testkit::TestEngine te;
    Settings::setString("user_name", "Mia");
    Settings::setInt("coins", 12);
    Settings::setFloat("volume", 0.5);
    EXPECT_EQ(Settings::getInt("user_name", -1), -1) << "a value of another kind reads as the fallback";
    te.frames(1);  // written at the end of the frame
    // Drops the values in memory and reads the file, so the checks below prove what was written.
    Settings::reload();
    EXPECT_EQ(Settings::getString("user_name"), "Mia");
    EXPECT_EQ(Settings::getInt("coins"), 12);
    EXPECT_DOUBLE_EQ(Settings::getFloat("volume"), 0.5);
    Settings::deleteKey("coins");
    EXPECT_FALSE(Settings::hasKey("coins"));
    Settings::deleteAll();
    EXPECT_FALSE(Settings::hasKey("user_name"));
    ASSERT_TRUE(Settings::save());

    // Cut off in the middle of a string, so it cannot be parsed. No frame runs before the reload,
    // so the write at the end of a frame cannot replace the broken text first.
    ASSERT_TRUE(files::writeText(Settings::path(), "{\"user_name\": \"Mi"));
    LogCapture log;
    Settings::reload();
    EXPECT_TRUE(log.contains("unreadable"));
    EXPECT_FALSE(Settings::hasKey("user_name"));
    Settings::setString("k", "v");
    ASSERT_TRUE(Settings::save());
    Settings::reload();
    EXPECT_EQ(Settings::getString("k"), "v") << "a corrupt file is replaced on the next save";
}

TEST(Files, RemoveTreeWithReadOnlyEntries) {
    std::string root = testkit::makeTempFolder("lumora-files");
    std::string sub = files::join(root, "locked");
    ASSERT_TRUE(files::writeText(files::join(sub, "page.png"), "x"));
    std::filesystem::permissions(files::join(sub, "page.png"), std::filesystem::perms::owner_read);
    // On POSIX systems, deleting an entry needs write permission on its folder, which this takes
    // away. removeTree therefore has to give it back before it can empty the folder.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_TRUE(files::removeTree(root));
    EXPECT_FALSE(files::exists(root));
}
