// Reads the entries text straight from parser events into typed values: no document is
// built, and anything off the expected shape stops the parse with a reason for the player.
#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/persistence/SaveValue.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// One past the last valid index, so it also serves as "no such type" in TypeIndex and OnTag.
constexpr std::size_t kTypeCount = std::variant_size_v<SaveValue>;
// Deeper values are refused: copying or printing them later would recurse.
constexpr int kMaxNesting = 64;

std::string Short(std::string_view key) {
    return key.size() <= 64 ? std::string(key) : std::string(key.substr(0, 64)) + "...";
}

// Searches the same table the writer takes its names from, so the two cannot drift apart.
std::size_t TypeIndex(std::string_view name) {
    for (std::size_t i = 0; i < kTypeCount; ++i)
        if (SaveValueTypeName(i) == name) return i;
    return kTypeCount;
}

// One JSON scalar as the parser reports it.
struct Scalar {
    // kind tells which one of the fields below holds the value; the others keep their defaults.
    enum class Kind { Null, Bool, Int, Unsigned, Float, String } kind;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    bool b = false;
    // Points at the parser's own string, so it is good only during the event. Whoever accepts the
    // value moves the text out.
    std::string* s = nullptr;
};

// The parser reports non-negative integers as unsigned and negative ones as signed, so both kinds
// must be accepted. 9223372036854775808 is one too many and fails; so does 1.0, which arrives as a
// float. A failure leaves out unchanged.
bool Assign(const Scalar& s, int64_t& out) {
    if (s.kind == Scalar::Kind::Int) {
        out = s.i;
        return true;
    }
    if (s.kind != Scalar::Kind::Unsigned || s.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    out = static_cast<int64_t>(s.u);
    return true;
}

// Range-checked as int64_t before the cast: 3000000000 passes the first Assign but is refused
// here.
bool Assign(const Scalar& s, int& out) {
    int64_t v = 0;
    if (!Assign(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(v);
    return true;
}

// Whole numbers without a fraction are accepted too. The three strings are the ones
// AppendNonFinite writes; other text is refused.
bool Assign(const Scalar& s, double& out) {
    switch (s.kind) {
        case Scalar::Kind::Int:
            out = static_cast<double>(s.i);
            return true;
        case Scalar::Kind::Unsigned:
            out = static_cast<double>(s.u);
            return true;
        case Scalar::Kind::Float:
            out = s.d;
            return true;
        case Scalar::Kind::String:
            if (*s.s == "nan")
                out = std::numeric_limits<double>::quiet_NaN();
            else if (*s.s == "inf")
                out = std::numeric_limits<double>::infinity();
            else if (*s.s == "-inf")
                out = -std::numeric_limits<double>::infinity();
            else
                return false;
            return true;
        default:
            return false;
    }
}

bool Assign(const Scalar& s, float& out) {
    double d = 0;
    return Assign(s, d) && NarrowToFloat(d, out);
}

// out is written even when the kind is wrong, so a caller must look at the result before using it.
bool Assign(const Scalar& s, bool& out) {
    out = s.b;
    return s.kind == Scalar::Kind::Bool;
}

bool Assign(const Scalar& s, std::string& out) {
    if (s.kind != Scalar::Kind::String) return false;
    out = std::move(*s.s);
    return true;
}

// Types whose value is a single JSON scalar. The others, vec3 included, have to open an array
// first, except for the null that a record list accepts.
template <class T>
constexpr bool kIsScalar = std::is_arithmetic_v<T> || std::is_same_v<T, std::string>;

// Builds a JSON value from parser events without recursion (record extra fields).
class JsonBuilder {
public:
    // Needed before each new extra value, as complete_ and root_ keep their state from the last
    // one.
    void Reset() {
        root_ = nullptr;
        stack_.clear();
        complete_ = false;
    }
    bool Complete() const { return complete_; }
    Json& Result() { return root_; }

    // For {"a": [1]}, Open makes the root an object, Key stores a, the second Open puts an array
    // under it, Value appends 1, and two Close calls empty the stack, which marks the result
    // complete. A lone scalar is complete at once, as nothing is open.
    void Value(Json v) {
        Json& slot = Slot();
        slot = std::move(v);
        if (stack_.empty()) complete_ = true;
    }
    void Open(Json container) {
        Json& slot = Slot();
        slot = std::move(container);
        stack_.push_back(&slot);
    }
    // Held until Slot uses it. A nested object may overwrite it freely, because the parent's slot
    // has been taken by then.
    void Key(std::string& k) { key_ = std::move(k); }
    void Close() {
        stack_.pop_back();
        if (stack_.empty()) complete_ = true;
    }

private:
    // Where the next value goes; parents stay put while a child is open, so pointers hold.
    Json& Slot() {
        // Only the innermost container grows. Adding to an array can move its earlier items, but
        // those are closed and no longer on the stack.
        if (stack_.empty()) return root_;
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(nullptr);
            return top.back();
        }
        // A repeated name finds the existing slot, so the later value replaces the earlier one.
        return top[key_];
    }

    Json root_;
    std::vector<Json*> stack_;
    std::string key_;
    bool complete_ = false;
};

// A state machine driven by the parser, where returning false from an event ends the parse. For
// {"hp": ["int", 5]} the phase goes from Start to Key at the brace, EntryOpen at hp, Tag at the
// bracket, Value at "int", EntryClose at 5, back to Key when the pair closes and Done at the last
// brace. While extraActive_ is set, events go to builder_ instead and the phase stands still.
class EntriesReader final : public nlohmann::json_sax<Json> {
public:
    EntriesReader(SaveEntries& out, std::string& error) : out_(out), error_(error) {}

    bool Finished() const { return phase_ == Phase::Done; }

    bool null() override { return OnScalar({Scalar::Kind::Null}); }
    bool boolean(bool v) override {
        Scalar s{Scalar::Kind::Bool};
        s.b = v;
        return OnScalar(s);
    }
    bool number_integer(number_integer_t v) override {
        Scalar s{Scalar::Kind::Int};
        s.i = v;
        return OnScalar(s);
    }
    bool number_unsigned(number_unsigned_t v) override {
        Scalar s{Scalar::Kind::Unsigned};
        s.u = v;
        return OnScalar(s);
    }
    bool number_float(number_float_t v, const string_t&) override {
        Scalar s{Scalar::Kind::Float};
        s.d = v;
        return OnScalar(s);
    }
    bool string(string_t& v) override {
        Scalar s{Scalar::Kind::String};
        s.s = &v;
        return OnScalar(s);
    }
    // JSON text has no binary values, but the interface requires the override.
    bool binary(binary_t&) override { return Shape(); }

    bool start_object(std::size_t) override {
        // Counted before the event is routed, so containers inside extra fall under the limit too;
        // each end event takes its level off again.
        if (!Deeper()) return false;
        if (extraActive_) return Extra([](JsonBuilder& b) { b.Open(Json::object()); });
        if (phase_ == Phase::Start) {
            phase_ = Phase::Key;
            return true;
        }
        if (phase_ != Phase::Value) return Shape();
        // Inside a value, an object can only be a record: directly in the list's array, and not
        // within another record.
        if (!InRecordList() || valueDepth_ != 1 || inRecord_) return Invalid();
        inRecord_ = true;
        // Clears what the last record left behind, since end_object moved it away and an absent
        // extra must stay empty.
        record_ = {};
        field_ = Field::None;
        haveKind_ = haveId_ = false;
        return true;
    }

    bool key(string_t& k) override {
        if (extraActive_) return Extra([&k](JsonBuilder& b) { b.Key(k); });
        if (phase_ == Phase::Key) {
            key_ = std::move(k);
            phase_ = Phase::EntryOpen;
            return true;
        }
        if (!inRecord_ || field_ != Field::None) return Invalid();
        if (k == "kind")
            field_ = Field::Kind;
        else if (k == "id")
            field_ = Field::Id;
        else if (k == "extra") {
            // Everything up to the end of this value now goes to the builder. field_ stays None,
            // so the record can go on with its next field afterwards.
            extraActive_ = true;
            builder_.Reset();
        } else {
            return Invalid();
        }
        return true;
    }

    bool end_object() override {
        --depth_;
        if (extraActive_) return Extra([](JsonBuilder& b) { b.Close(); });
        if (phase_ == Phase::Key) {
            phase_ = Phase::Done;
            return true;
        }
        // kind and id are required, in either order; extra may be missing.
        if (!inRecord_ || field_ != Field::None || !haveKind_ || !haveId_) return Invalid();
        std::get<SavedRecordList>(value_).records.push_back(std::move(record_));
        inRecord_ = false;
        return true;
    }

    bool start_array(std::size_t) override {
        if (!Deeper()) return false;
        if (extraActive_) return Extra([](JsonBuilder& b) { b.Open(Json::array()); });
        if (phase_ == Phase::EntryOpen) {
            phase_ = Phase::Tag;
            return true;
        }
        // Invalid names the expected type, which is known only once the tag has been read; before
        // that the fault is in the pair's shape.
        if (phase_ != Phase::Value || inRecord_) return phase_ == Phase::Value ? Invalid() : Shape();
        return std::visit(
            [this](auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (kIsScalar<V>) {
                    return Invalid();
                } else {
                    // Only vec3[] nests: each of its items is an [x, y, z] array.
                    constexpr int kDeepest = std::is_same_v<V, std::vector<glm::vec3>> ? 1 : 0;
                    // For vec3[] depth 0 opens the list and depth 1 an item, and a third level is
                    // refused. Other array types allow only the first.
                    if (valueDepth_ > kDeepest) return Invalid();
                    if constexpr (kDeepest == 1) {
                        // Adds the item up front; OnScalar then fills its components through
                        // back().
                        if (valueDepth_ == 1) v.emplace_back(0.0f);
                    }
                    component_ = 0;
                }
                ++valueDepth_;
                return true;
            },
            value_);
    }

    bool end_array() override {
        --depth_;
        if (extraActive_) return Extra([](JsonBuilder& b) { b.Close(); });
        if (phase_ == Phase::EntryClose) {
            // Written sorted, so the hint is right; a repeated key means the file was tampered with.
            const std::size_t before = out_.size();
            // try_emplace leaves its arguments unmoved when the key exists, so key_ is still
            // intact for the message. The hinted form returns only an iterator, hence the
            // comparison of sizes.
            out_.try_emplace(out_.end(), std::move(key_), std::move(value_));
            if (out_.size() == before) {
                error_ = fmt::format("entry '{}' appears twice", Short(key_));
                return false;
            }
            phase_ = Phase::Key;
            return true;
        }
        if (phase_ != Phase::Value) return Shape();
        // A lone vec3 closes at depth 1, an item of vec3[] at depth 2. The outer array of vec3[]
        // is not checked, so it may hold any number of items. [1, 2] stops with component_ at 2
        // and is refused.
        const bool vec3 = std::holds_alternative<glm::vec3>(value_) ||
                          (std::holds_alternative<std::vector<glm::vec3>>(value_) && valueDepth_ == 2);
        if (vec3 && component_ != 3) return Invalid();
        if (--valueDepth_ == 0) phase_ = Phase::EntryClose;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        std::string_view what = e.what();
        // The library's messages start with a bracketed exception name and number; only the
        // readable part after it is kept.
        if (auto p = what.find("] "); p != std::string_view::npos) what.remove_prefix(p + 2);
        error_ = fmt::format("it is not valid JSON ({})", what);
        return false;
    }

private:
    enum class Phase { Start, Key, EntryOpen, Tag, Value, EntryClose, Done };
    enum class Field { None, Kind, Id };

    bool OnScalar(const Scalar& s) {
        if (extraActive_) {
            return Extra([&s](JsonBuilder& b) {
                switch (s.kind) {
                    case Scalar::Kind::Null:
                        b.Value(nullptr);
                        break;
                    case Scalar::Kind::Bool:
                        b.Value(s.b);
                        break;
                    case Scalar::Kind::Int:
                        b.Value(s.i);
                        break;
                    case Scalar::Kind::Unsigned:
                        b.Value(s.u);
                        break;
                    case Scalar::Kind::Float:
                        b.Value(s.d);
                        break;
                    case Scalar::Kind::String:
                        b.Value(std::move(*s.s));
                        break;
                }
            });
        }
        if (phase_ == Phase::Tag) return OnTag(s);
        if (phase_ != Phase::Value) return Shape();
        if (inRecord_) {
            // A null target means no field name is waiting for a value. Assign takes only strings
            // here, so a number or null as kind or id is refused.
            std::string* target = field_ == Field::Kind ? &record_.kind
                                  : field_ == Field::Id ? &record_.id
                                                        : nullptr;
            if (!target || !Assign(s, *target)) return Invalid();
            (field_ == Field::Kind ? haveKind_ : haveId_) = true;
            field_ = Field::None;
            return true;
        }
        return std::visit(
            [&](auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (kIsScalar<V>) {
                    // A scalar is complete with one event, so a second one, as in ["int", 5, 6],
                    // meets EntryClose and is refused as a bad pair.
                    if (!Assign(s, v)) return Invalid();
                    phase_ = Phase::EntryClose;
                } else if constexpr (std::is_same_v<V, glm::vec3>) {
                    // The range test has to come before the increment in the same condition: a
                    // fourth number stops there and never indexes past z.
                    if (valueDepth_ != 1 || component_ >= 3 || !Assign(s, v[component_++])) return Invalid();
                } else if constexpr (std::is_same_v<V, std::vector<glm::vec3>>) {
                    if (valueDepth_ != 2 || component_ >= 3 || !Assign(s, v.back()[component_++]))
                        return Invalid();
                } else if constexpr (std::is_same_v<V, SavedRecordList>) {
                    // A stored null reads as an empty list.
                    if (valueDepth_ != 0 || s.kind != Scalar::Kind::Null) return Invalid();
                    // No array was opened, so end_array will not move the phase on for this value.
                    phase_ = Phase::EntryClose;
                } else {
                    // Read into a local first, because vector<bool> has no real bool elements that
                    // Assign could refer to.
                    typename V::value_type item{};
                    if (valueDepth_ != 1 || !Assign(s, item)) return Invalid();
                    v.push_back(std::move(item));
                }
                return true;
            },
            value_);
    }

    bool OnTag(const Scalar& s) {
        const std::size_t index = s.kind == Scalar::Kind::String ? TypeIndex(*s.s) : kTypeCount;
        if (index == kTypeCount) {
            error_ = s.kind == Scalar::Kind::String
                         ? fmt::format("entry '{}' has the unknown type '{}'", Short(key_), Short(*s.s))
                         : fmt::format("entry '{}' is not a [type, value] pair", Short(key_));
            return false;
        }
        // Replaces the last entry's value, moved from by now, with an empty one of the new type;
        // later events are checked against that type.
        EmplaceAt(index, std::make_index_sequence<std::variant_size_v<SaveValue>>());
        valueDepth_ = 0;
        phase_ = Phase::Value;
        return true;
    }

    template <std::size_t... I>
    void EmplaceAt(std::size_t index, std::index_sequence<I...>) {
        (void)((index == I && (value_.emplace<I>(), true)) || ...);
    }

    template <class F>
    bool Extra(F&& event) {
        event(builder_);
        if (builder_.Complete()) {
            extraActive_ = false;
            Json& extra = builder_.Result();
            // A null extra is treated like a missing one. The replace handler keeps dump from
            // throwing on text that is not UTF-8.
            if (!extra.is_null()) record_.extra = extra.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        return true;
    }

    // The table, the pair, the list and the record take four levels, which leaves 60 for the
    // containers inside extra.
    bool Deeper() {
        if (++depth_ <= kMaxNesting) return true;
        error_ = "it is nested too deeply";
        return false;
    }

    bool InRecordList() const { return std::holds_alternative<SavedRecordList>(value_); }

    // Uses the current key_ and value_, so it fits only after OnTag has set the type.
    bool Invalid() {
        error_ = fmt::format("entry '{}' does not hold a valid {}", Short(key_), SaveValueTypeName(value_));
        return false;
    }

    bool Shape() {
        error_ = phase_ == Phase::Start ? std::string("it does not hold a table of entries")
                                        : fmt::format("entry '{}' is not a [type, value] pair", Short(key_));
        return false;
    }

    // Filled entry by entry during the parse, so after a failure it still holds the entries
    // completed before it.
    SaveEntries& out_;
    std::string& error_;
    Phase phase_ = Phase::Start;
    int depth_ = 0;
    std::string key_;
    SaveValue value_;
    int valueDepth_ = 0;  // arrays open inside the current value
    int component_ = 0;   // next vec3 component
    bool inRecord_ = false;
    Field field_ = Field::None;
    bool haveKind_ = false;
    bool haveId_ = false;
    SavedRecord record_;
    bool extraActive_ = false;
    JsonBuilder builder_;
};

}  // namespace

bool DecodeEntries(std::string_view payload, SaveEntries& out, std::string& error) {
    out.clear();
    error.clear();
    EntriesReader reader(out, error);
    bool ok = false;
    try {
        // Text after the closing brace is an error too, as sax_parse is strict by default. A
        // refused event returns false without calling parse_error, so the reason already set
        // stays.
        ok = Json::sax_parse(payload.data(), payload.data() + payload.size(), &reader) && reader.Finished();
    } catch (const std::exception& e) {
        error = fmt::format("its contents could not be read ({})", e.what());
        ok = false;
    }
    // Keeps the promise that a false result comes with a reason.
    if (!ok && error.empty()) error = "it does not hold a table of entries";
    return ok;
}

}  // namespace engine
