// The worked example of a player record and its text as cereal writes it,
// shared by the codec and the record manager tests.
#pragma once

#include "services/DataTypes.h"

namespace worked_example {

inline const char* const kText =
    "{\n"
    "    \"value0\": {\n"
    "        \"cereal_class_version\": 1,\n"
    "        \"freeHint\": 3,\n"
    "        \"gold\": 250,\n"
    "        \"hsClassic\": 960,\n"
    "        \"winCount\": 2,\n"
    "        \"loseCount\": 5,\n"
    "        \"chapters\": [\n"
    "            {\n"
    "                \"cereal_class_version\": 1,\n"
    "                \"numberStar\": 12\n"
    "            },\n"
    "            {\n"
    "                \"numberStar\": 0\n"
    "            }\n"
    "        ]\n"
    "    }\n"
    "}";

inline dataUserInfo record() {
    dataUserInfo r;
    r.freeHint = 3;
    r.gold = 250;
    r.hsClassic = 960;
    r.winCount = 2;
    r.loseCount = 5;
    r.chapters = {{12}, {0}};
    return r;
}

}  // namespace worked_example
