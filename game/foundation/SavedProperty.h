#pragma once
// Typed save properties, so that each record kind is a short declaration.
//
// Naming: a property `Name` of type T has the getter `const T& Name() const` and the setter
// `void SetName(const T& v)`. The names are those of the save format (`CurrentLevel`,
// `IsSound` -> `SetIsSound`, `EnergyAmount` -> `SetEnergyAmount`). The setter stores the value
// and writes its key into the store at once; the disk is written only by DataManager::SaveData.
// A read-only property (most lists) has the getter only: the record's own operations change
// it and save it whole.
//
// A record kind derives PropertyRecord and declares its properties with TY_PROPERTY or
// TY_READONLY_PROPERTY. The inherited Load keeps the store and reads every property, in
// declaration order (a base kind's first), from its key with its default. A default is an
// expression evaluated when the record is made and again at each load, so it may come from
// the configuration; one that reads a member of the record must come after that member.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "game/foundation/DataStruct.h"

class GameConfig;

// What Load does with a property's key.
enum class LoadRule {
    Read,          // the stored value, or the default when the key is absent
    KeepIfAbsent,  // the stored value; an absent key leaves the value in memory as it is
    SaveIfAbsent,  // as Read, and an absent key gets the default written at once
    SaveAlways,    // as Read, then the value is written back under its key either way
};

// How a property's key is made.
enum class KeyForm {
    Suffix,  // the record's key rule: Id + suffix, unless the kind overrides FieldKey
    Plain,   // the text as given, without the record's id
};

// What a loaded value may be. A value behind a valid checksum can still be out of bounds (edited
// by hand, or written by an older build that let a balance go negative).
enum class ValueRule {
    Any,
    AtLeastZero,  // balances and counts: below 0 loads as 0
};

class PropertyRecord;

class SavedPropertyBase {
public:
    SavedPropertyBase(PropertyRecord& owner, std::string key, LoadRule rule, KeyForm form);
    virtual ~SavedPropertyBase() = default;
    SavedPropertyBase(const SavedPropertyBase&) = delete;
    SavedPropertyBase& operator=(const SavedPropertyBase&) = delete;

    // The key in the store.
    std::string FullKey() const;
    virtual void Load() = 0;
    // After Load: brings the value within its rule. What was mended ("Money -5000 -> 0"), or
    // empty when the value was fine.
    virtual std::string Sanitize() { return {}; }

protected:
    // Null until the owner's first Load.
    engine::SaveStore* Store() const;

    LoadRule rule_;

private:
    PropertyRecord& owner_;
    std::string key_;
    KeyForm form_;
};

template <class T>
class SavedProperty final : public SavedPropertyBase {
public:
    using DefaultFn = std::function<T()>;

    SavedProperty(PropertyRecord& owner, std::string key, DefaultFn def, LoadRule rule = LoadRule::Read,
                  KeyForm form = KeyForm::Suffix, ValueRule valueRule = ValueRule::Any)
        : SavedPropertyBase(owner, std::move(key), rule, form),
          default_(std::move(def)),
          value_(default_()),
          valueRule_(valueRule) {}
    SavedProperty(PropertyRecord& owner, std::string key, DefaultFn def, ValueRule valueRule)
        : SavedProperty(owner, std::move(key), std::move(def), LoadRule::Read, KeyForm::Suffix, valueRule) {}

    const T& Get() const { return value_; }
    void Set(const T& v) {
        value_ = v;
        Save();
    }
    // For the record's list operations: change the value in place, then Save.
    T& Edit() { return value_; }
    void Save() {
        if (engine::SaveStore* s = Store()) s->Save<T>(FullKey(), value_);
    }
    T Default() const { return default_(); }

    void Load() override {
        engine::SaveStore* s = Store();
        if (!s) return;
        const std::string key = FullKey();
        if (rule_ == LoadRule::KeepIfAbsent) {
            value_ = s->Load<T>(key, value_);
            return;
        }
        const bool present = s->HasKey(key);
        value_ = s->Load<T>(key, default_());
        if (rule_ == LoadRule::SaveAlways || (rule_ == LoadRule::SaveIfAbsent && !present))
            s->Save<T>(key, value_);
    }

    std::string Sanitize() override {
        if constexpr (std::is_arithmetic_v<T>) {
            if (valueRule_ == ValueRule::AtLeastZero && value_ < T{}) {
                std::string fix = FullKey() + " " + std::to_string(value_) + " -> 0";
                value_ = T{};
                Save();
                return fix;
            }
        }
        return {};
    }

private:
    DefaultFn default_;
    T value_;
    ValueRule valueRule_;
};

// A record whose fields are SavedProperty members.
class PropertyRecord : public DataStruct {
public:
    using DataStruct::DataStruct;

    // Keeps the store, then loads every property in declaration order.
    void Load(SaveSettings s) override;

protected:
    // The key of a field under this kind's rule.
    virtual std::string FieldKey(const std::string& suffix) const { return Key(suffix); }

private:
    friend class SavedPropertyBase;
    engine::SaveStore* PropertyStore() const { return settings.get(); }

    std::vector<SavedPropertyBase*> properties_;
};

// The configuration that defaults come from: DataManager's, or the built-in one when there is
// no DataManager (tools and tests that drive records directly).
const GameConfig& RecordConfig();

// The kind name, which is also the name registered with TY_SAVE_RECORD.
#define TY_RECORD_KIND(KindName) \
public:                          \
    std::string Kind() const override { return #KindName; }

// TY_PROPERTY(type, Name, "_Key", default [, LoadRule [, KeyForm]])
#define TY_PROPERTY(Type, Name, KeyText, Default, ...)                                           \
public:                                                                                          \
    const Type& Name() const { return Name##_.Get(); }                                           \
    void Set##Name(const Type& v) { Name##_.Set(v); }                                            \
                                                                                                 \
private:                                                                                         \
    ::SavedProperty<Type> Name##_{*this, KeyText,                                                \
                                  [&]() -> Type { return Default; } __VA_OPT__(, ) __VA_ARGS__}; \
                                                                                                 \
public:

// Getter only; the record's operations change `Name_` (Edit, then Save).
#define TY_READONLY_PROPERTY(Type, Name, KeyText, Default, ...)                                  \
public:                                                                                          \
    const Type& Name() const { return Name##_.Get(); }                                           \
                                                                                                 \
private:                                                                                         \
    ::SavedProperty<Type> Name##_{*this, KeyText,                                                \
                                  [&]() -> Type { return Default; } __VA_OPT__(, ) __VA_ARGS__}; \
                                                                                                 \
public:
