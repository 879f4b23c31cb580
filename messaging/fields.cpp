/*
 * Keeps two ordered lists of names and values, one pending and one committed. SetItem runs the
 * owner's check and stores the item in pending; Update moves every pending item into committed and
 * empties pending. Readers see only committed items.
 */
#include "messaging/fields.h"

#include "messaging/header_text.h"

namespace messaging {
namespace {

using Items = std::vector<std::pair<std::string, Value>>;

Items::iterator Find(Items& items, std::string_view name) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (EqualsIgnoreCase(it->first, name)) return it;
    }
    return items.end();
}

// A name that is already present, in any letter case, keeps its place and its first spelling and
// only takes the new value; any other name is appended.
void Put(Items& items, std::string_view name, Value value) {
    auto it = Find(items, name);
    if (it != items.end())
        it->second = std::move(value);
    else
        items.emplace_back(std::string(name), std::move(value));
}

}  // namespace

Status Fields::SetItem(std::string_view name, Value value) {
    // A refused item leaves pending untouched, and its Status goes back to the caller.
    if (Status checked = check_(name, value); !checked) return checked;
    Put(pending_, name, std::move(value));
    return {};
}

Status Fields::Update() {
    for (auto& [name, value] : pending_) Put(committed_, name, std::move(value));
    // The pending values were moved out above, so the list is emptied.
    pending_.clear();
    return {};
}

const Value* Fields::Item(std::string_view name) const {
    for (const auto& [known, value] : committed_) {
        if (EqualsIgnoreCase(known, name)) return &value;
    }
    return nullptr;
}

void Fields::Clear() {
    committed_.clear();
    pending_.clear();
}

std::int32_t NumberItem(const Fields& fields, std::string_view name, std::int32_t fallback) {
    const Value* value = fields.Item(name);
    // A field that holds a text, or was never committed, yields the fallback rather than an error.
    if (value == nullptr || !std::holds_alternative<std::int32_t>(*value)) return fallback;
    return std::get<std::int32_t>(*value);
}

std::string TextItem(const Fields& fields, std::string_view name, std::string_view fallback) {
    const Value* value = fields.Item(name);
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) {
        return std::string(fallback);
    }
    return std::get<std::string>(*value);
}

}  // namespace messaging
