// A component: behaviour attached to a node by name. The node owns its
// components; they are told when the node enters or leaves the running scene
// and when they are added or removed.
#pragma once

#include <string>

#include "engine/base/ref.h"

namespace eng {

class Node;

class Component : public Ref {
public:
    Component() = default;
    ~Component() override = default;

    virtual bool init() { return true; }

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Node* getOwner() const { return owner_; }
    void setOwner(Node* owner) { owner_ = owner; }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e) { enabled_ = e; }

    // The owner node entered / left the running scene.
    virtual void onEnter() {}
    virtual void onExit() {}
    // The component was attached to / detached from its owner.
    virtual void onAdd() {}
    virtual void onRemove() {}
    // Called every frame while the owner runs and the component is enabled.
    virtual void update(float /*dt*/) {}

private:
    std::string name_;
    Node* owner_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng
