/*
 * Keeps preferences in an ordered map from key to a variant of int, float or string, so values
 * last only as long as the store object. The setters share one private set, which replaces the
 * kind along with the value. The getters check the kind held and fall back to the caller's default
 * when it differs.
 */
#include "engine/prefs/PrefStore.h"

#include <map>
#include <variant>

namespace engine {
namespace {

class MemoryPrefStore final : public PrefStore {
public:
    int getInt(std::string_view key, int defaultValue) override {
        return get<int>(key, defaultValue);
    }
    float getFloat(std::string_view key, float defaultValue) override {
        return get<float>(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string_view defaultValue) override {
        const auto it = values_.find(key);
        if (it == values_.end()) return std::string(defaultValue);
        // Looks the value up itself instead of going through get, so the default becomes a string
        // only when it is returned.
        const auto* s = std::get_if<std::string>(&it->second);
        return s ? *s : std::string(defaultValue);
    }

    void setInt(std::string_view key, int value) override { set(key, value); }
    void setFloat(std::string_view key, float value) override { set(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        set(key, std::string(value));
    }

    bool hasKey(std::string_view key) override { return values_.contains(key); }

    nlohmann::json toJson() override {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& entry : values_)
            std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
        return out;
    }

private:
    using Value = std::variant<int, float, std::string>;

    template <typename T>
    T get(std::string_view key, T defaultValue) const {
        const auto it = values_.find(key);
        if (it == values_.end()) return defaultValue;
        // Null when the key holds another kind, and nothing is converted: after setInt("a", 1),
        // getFloat("a", 2.5f) returns 2.5.
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : defaultValue;
    }

    // Copies the key only when it is new; otherwise the existing entry takes the value.
    void set(std::string_view key, Value value) {
        const auto it = values_.find(key);
        if (it == values_.end())
            values_.emplace(std::string(key), std::move(value));
        else
            it->second = std::move(value);
    }

    // Transparent comparator so lookups by string_view allocate nothing.
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace

std::unique_ptr<PrefStore> makeMemoryPrefStore() {
    return std::make_unique<MemoryPrefStore>();
}

}  // namespace engine
