/*
 * Creates the kind registry on the first call, so registrations made during static initialisation
 * find it ready.
 */
#include "game/foundation/DataStruct.h"

engine::SaveRecordKinds& DataStruct::Kinds() {
    static engine::SaveRecordKinds kinds;
    return kinds;
}
