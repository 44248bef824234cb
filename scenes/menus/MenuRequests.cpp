/*
 * Picks the service that answers for units or activities and turns its reply into a single call of
 * done. The caller passes the answer of usesRoleScript into the fetch routines, whose two branches
 * differ in the service they ask. Ids and types of nodes go through one common range check.
 */
#include "scenes/menus/MenuRequests.h"

#include <limits>
#include <memory>

#include "services/GameService.h"
#include "services/UserService.h"

namespace menus {

namespace {
std::optional<int> asNodeId(const engine::Json* v) {
    auto n = v ? engine::jsonInt(*v) : std::nullopt;
    // A number outside int counts as none instead of wrapping round: 2147483648 gives no id.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
}
}  // namespace

bool usesRoleScript() {
    UserService* users = UserService::Instance();
    if (!users || !users->loadUserData()) return false;
    return !users->getAPIURL().empty();
}

std::optional<int> nodeIdOf(const engine::Json& node) { return asNodeId(engine::jsonMember(node, "id")); }

int nodeTypeOf(const engine::Json& node) { return asNodeId(engine::jsonMember(node, "type")).value_or(0); }

engine::Routine fetchUnits(int levelId, bool roleScript, ListResult done) {
    // The callback shares ownership of this slot, so a reply can still be written if this routine
    // is destroyed while it waits. It stays empty when no service is there to ask, and done then
    // gets none.
    auto got = std::make_shared<std::optional<engine::Json>>();
    if (roleScript) {
        if (UserService* users = UserService::Instance()) {
            UserService::Result take = [got](const std::optional<engine::Json>& r) { *got = r; };
            co_await users->getUnits(levelId, std::move(take));
        }
    } else if (GameService* game = GameService::Instance()) {
        GameService::JsonResult take = [got](std::optional<engine::Json> r) { *got = std::move(r); };
        co_await game->getFreeUnits(levelId, std::move(take));
    }
    if (done) done(std::move(*got));
}

// Works like fetchUnits, with the unit's id as the key.
engine::Routine fetchActivities(int unitId, bool roleScript, ListResult done) {
    auto got = std::make_shared<std::optional<engine::Json>>();
    if (roleScript) {
        if (UserService* users = UserService::Instance()) {
            UserService::Result take = [got](const std::optional<engine::Json>& r) { *got = r; };
            co_await users->getActivities(unitId, std::move(take));
        }
    } else if (GameService* game = GameService::Instance()) {
        GameService::JsonResult take = [got](std::optional<engine::Json> r) { *got = std::move(r); };
        co_await game->getFreeActivities(unitId, std::move(take));
    }
    if (done) done(std::move(*got));
}

}  // namespace menus
