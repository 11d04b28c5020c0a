#include "game/foundation/RewardUIMoneySlider.h"

TY_REGISTER(RewardUIMoneySlider);
