// The desktop's player picker for an invitation: a dark layer over the
// running scene where the player types the name of the player to invite.
// Enter (or a tap outside the field) invites, an empty name or the back key
// cancels; every touch below is swallowed. Frame thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/render/layer_color.h"
#include "engine/ui/text_field.h"

namespace desktop_host {

class InviteOverlay : public eng::LayerColor {
public:
    static constexpr const char* kName = "invite_player_overlay";
    // The chosen name, or nothing when cancelled; called once, after the
    // overlay has left the scene.
    using Done = std::function<void(std::optional<std::string>)>;

    static eng::RefPtr<InviteOverlay> create(Done done);
    // Puts a picker on the running scene; without one, answers "cancelled".
    static void ask(Done done);

    bool initWithDone(Done done);
    eng::ui::TextField* field() const { return field_.get(); }
    // Closes the picker with the typed name (nothing for an empty one).
    void finish(bool cancelled);

private:
    Done done_;
    eng::RefPtr<eng::ui::TextField> field_;
    bool finished_ = false;
};

}  // namespace desktop_host
