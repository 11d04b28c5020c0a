#pragma once
// Records stored in lists by kind name. The set of kinds is closed: a load creates only
// kinds the caller registered, and skips the rest.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class SaveRecord {
public:
    virtual ~SaveRecord() = default;

    // The name the kind is registered under.
    virtual std::string Kind() const = 0;

    // For the few records whose public fields travel with the list; the json starts null
    // and is left out of the file if it stays so.
    virtual void WriteExtra(nlohmann::json&) const {}
    // Gets what WriteExtra wrote, from an untrusted file: it may throw to reject the record.
    virtual void ReadExtra(const nlohmann::json&) {}

    std::string Id;
};

class SaveRecordKinds {
public:
    using Factory = std::function<std::shared_ptr<SaveRecord>(const std::string& id)>;

    // False (and logged) for an empty factory or a kind already registered; the first one stays.
    bool Register(const std::string& kind, Factory factory);
    bool Has(const std::string& kind) const;
    // Null for an unknown kind. The record's Id is set to `id` whatever the factory did.
    std::shared_ptr<SaveRecord> Create(const std::string& kind, const std::string& id) const;
    // Every registered kind, sorted.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
