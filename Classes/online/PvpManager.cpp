// Online match state.
#include "online/PvpManager.h"

bool PvpManager::init() {
    return true;
}
