#pragma once
// Where the course menus get their lists. Levels and the free storybook list come from the
// anonymous script for everyone; units and activities come from the role script for a user who
// has one (staff and parents), and from the anonymous script for visitors and for students, whose
// type has no role script.
#include <functional>
#include <optional>

#include "engine/core/Routine.h"
#include "engine/io/Json.h"

namespace menus {

using ListResult = std::function<void(std::optional<engine::Json>)>;

// True when a user is stored whose role script gives the full lists.
bool usesRoleScript();

// Routines that call done once with the JSON array, or none on any failure (also when the services
// have gone, or the transport dropped the reply after a token failure).
engine::Routine fetchUnits(int levelId, bool roleScript, ListResult done);
engine::Routine fetchActivities(int unitId, bool roleScript, ListResult done);

// A node's "id" as a node id (a number or a text of digits); none when it has none that fits.
std::optional<int> nodeIdOf(const engine::Json& node);
// A node's "type" the same way; 0 when it has none.
int nodeTypeOf(const engine::Json& node);

}  // namespace menus
