// Build settings of the host services: ad unit, leaderboard ids and links. They
// come from CMake cache variables (see host_settings.cmake); nothing here holds
// a real id.
#pragma once

#ifndef TARVOLIN_REWARDED_AD_UNIT_ID
#define TARVOLIN_REWARDED_AD_UNIT_ID ""
#endif
#ifndef TARVOLIN_LEADERBOARD_CLASSIC
#define TARVOLIN_LEADERBOARD_CLASSIC "classic"
#endif
#ifndef TARVOLIN_LEADERBOARD_ONLINE
#define TARVOLIN_LEADERBOARD_ONLINE "online"
#endif
#ifndef TARVOLIN_MORE_GAMES_LINK
#define TARVOLIN_MORE_GAMES_LINK ""
#endif
#ifndef TARVOLIN_STORE_LINK
#define TARVOLIN_STORE_LINK ""
#endif
#ifndef TARVOLIN_SHARE_DIALOG_LINK
#define TARVOLIN_SHARE_DIALOG_LINK ""
#endif

namespace HostSettings {
inline constexpr const char* kRewardedAdUnitId = TARVOLIN_REWARDED_AD_UNIT_ID;
inline constexpr const char* kLeaderboardClassic = TARVOLIN_LEADERBOARD_CLASSIC;
inline constexpr const char* kLeaderboardOnline = TARVOLIN_LEADERBOARD_ONLINE;
inline constexpr const char* kMoreGamesLink = TARVOLIN_MORE_GAMES_LINK;
inline constexpr const char* kStoreLink = TARVOLIN_STORE_LINK;
// The link handed with the main menu's share dialog.
inline constexpr const char* kShareDialogLink = TARVOLIN_SHARE_DIALOG_LINK;
// The cloud saved game of the player record.
inline constexpr const char* kSavedGameName = "TarvolinClassicV2";
inline constexpr const char* kSavedGameDescription = "Saved Game Data";
}  // namespace HostSettings
