// The online match state: for now the players' names and pictures, which the
// online-room bridge's default handlers store.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "services/Singleton.h"
#include "engine/render/texture.h"

class PvpManager : public Singleton<PvpManager> {
public:
    bool init() override;

    std::string thisName;
    std::string otherName;
    // Pictures belong to the manager once stored.
    eng::RefPtr<eng::Texture2D> thisImage;
    eng::RefPtr<eng::Texture2D> otherImage;
};
