# Build settings of the host services, handed to the game library as compile
# definitions. Set them at configure time (-DTARVOLIN_LEADERBOARD_CLASSIC=...);
# the defaults are placeholders that the desktop stand-in host accepts.
set(TARVOLIN_REWARDED_AD_UNIT_ID "" CACHE STRING "Rewarded-video ad unit id")
set(TARVOLIN_LEADERBOARD_CLASSIC "classic" CACHE STRING "Leaderboard id of the classic best score")
set(TARVOLIN_LEADERBOARD_ONLINE "online" CACHE STRING "Leaderboard id of the online wins")
set(TARVOLIN_MORE_GAMES_LINK "" CACHE STRING "Link of the more-games button")
set(TARVOLIN_STORE_LINK "" CACHE STRING "Store link used in share texts")
set(TARVOLIN_SHARE_DIALOG_LINK "" CACHE STRING "Link passed with the main menu's share dialog")

if(TARGET tarvolin_game)
  get_target_property(_tarvolin_game_type tarvolin_game TYPE)
  if(_tarvolin_game_type STREQUAL "INTERFACE_LIBRARY")
    set(_tarvolin_scope INTERFACE)
  else()
    set(_tarvolin_scope PUBLIC)
  endif()
  target_compile_definitions(tarvolin_game ${_tarvolin_scope}
    TARVOLIN_REWARDED_AD_UNIT_ID="${TARVOLIN_REWARDED_AD_UNIT_ID}"
    TARVOLIN_LEADERBOARD_CLASSIC="${TARVOLIN_LEADERBOARD_CLASSIC}"
    TARVOLIN_LEADERBOARD_ONLINE="${TARVOLIN_LEADERBOARD_ONLINE}"
    TARVOLIN_MORE_GAMES_LINK="${TARVOLIN_MORE_GAMES_LINK}"
    TARVOLIN_STORE_LINK="${TARVOLIN_STORE_LINK}"
    TARVOLIN_SHARE_DIALOG_LINK="${TARVOLIN_SHARE_DIALOG_LINK}")
endif()
