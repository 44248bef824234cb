#pragma once
// Makes the renderers under one object sort as one item among the others, by the group's own
// sorting layer and order; inside the group they sort by their own keys.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class SortingGroup : public Component {
public:
    SortingGroup();
    SortingGroup(const SortingGroup& other);
    LUMORA_CLONEABLE(SortingGroup)

    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void setSortingLayerName(const std::string& name);
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order);
    std::uint32_t id() const { return id_; }

    void onEnable() override;
    void onDisable() override;

private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    std::uint32_t id_;
};

}  // namespace engine
