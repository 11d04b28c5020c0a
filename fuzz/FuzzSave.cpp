// The save reader: a payload is decoded, encoded again and decoded again (the two decodes must
// agree), then loaded the way the game loads a save: the record list and every record kind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/persistence/AtomicFile.h"
#include "engine/persistence/SaveStore.h"
#include "fuzz/FuzzHost.h"
#include "game/foundation/DataStruct.h"

namespace fs = std::filesystem;

namespace {
const fs::path& SavePath() {
    static const fs::path p = fs::temp_directory_path() / ("timberyard-fuzz-save-" + std::to_string(::getpid()) + ".es3");
    return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Either a whole save file or a bare payload.
    engine::UnwrappedFile u = engine::UnwrapPayload(engine::SaveStore::Format(), bytes);
    std::string_view payload = u.ok ? u.payload : bytes;

    engine::SaveEntries first;
    std::string error;
    if (!engine::DecodeEntries(payload, first, error)) return 0;
    std::string again = engine::EncodeEntries(first);
    engine::SaveEntries second;
    if (!engine::DecodeEntries(again, second, error)) {
        std::fprintf(stderr, "re-encoded save does not decode: %s\n", error.c_str());
        std::abort();
    }
    if (engine::EncodeEntries(second) != again) {
        std::fprintf(stderr, "decode(encode(decode(x))) differs from decode(x)\n");
        std::abort();
    }

    {
        std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
        out << engine::WrapPayload(engine::SaveStore::Format(), again);
    }
    auto store = std::make_shared<engine::SaveStore>(SavePath());
    store->LoadFromFile();
    auto records = store->LoadRecordList("Datas", DataStruct::Kinds());
    for (auto& r : records)
        if (auto* d = dynamic_cast<DataStruct*>(r.get())) d->Load(store);
    // Every kind, under the ids the file names and a plain one, reads its keys.
    for (const std::string& kind : DataStruct::Kinds().Names()) {
        auto r = DataStruct::Kinds().Create(kind, kind);
        if (auto* d = dynamic_cast<DataStruct*>(r.get())) d->Load(store);
    }
    store->SaveRecordList("Datas", records);
    (void)store->Serialize();
    return 0;
}
