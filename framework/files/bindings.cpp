/*
 * Keeps, for each thread, a map from upper-cased names to field or memo bindings, so BOUND finds a
 * name in any letter case. Binding a name again replaces its earlier binding.
 */
#include "framework/files/bindings.h"

#include <map>
#include <string>

namespace {

thread_local std::map<std::string, Binding> t_bindings;

std::string Upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void BIND(std::string_view name, const tables::FieldDef& field, void* record) {
    // A field binding shows the field's full size, and its memo pointer stays null.
    t_bindings[Upper(name)] = Binding{&field, static_cast<uint8_t*>(record), nullptr, field.size};
}

void BIND(std::string_view name, tables::Memo& memo, size_t size) {
    t_bindings[Upper(name)] = Binding{nullptr, nullptr, &memo, size};
}

const Binding* BOUND(std::string_view name) {
    const auto it = t_bindings.find(Upper(name));
    // The pointer refers into the calling thread's own map.
    return it == t_bindings.end() ? nullptr : &it->second;
}
