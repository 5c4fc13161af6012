#pragma once
// CrossPromoDescriptor: the publisher's hosted list of games, as cached in
// "GeneralCrossPromotion.json".

#include <vector>

#include "server/AppItem.h"

class CrossPromoDescriptor {
public:
    int AppsCount = 0;
    int Version = 0;
    std::vector<AppItem> Items;
};
