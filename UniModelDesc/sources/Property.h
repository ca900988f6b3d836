#pragma once
// The property classes: static values, key-framed values driven by an
// argument, and the argument mirror.
#include <cstddef>
#include <vector>

#include "BaseProperty.h"

namespace model {

// A static value. Instantiated for float, unsigned int, osg::Vec2f,
// osg::Vec3f, osg::Vec4f and zy::string.
template <class T>
class Property : public BaseProperty {
public:
    using ValueType = T;

    Property();
    Property(const char* name, T value);
    Property(zy::string name, T value);

    const T& value() const noexcept { return value_; }
    void setValue(T value) { value_ = std::move(value); }

    bool isAnimated() const override { return false; }
    const char* className() const override;
    void write(io::IBinaryFileW& out) const override;
    bool equals(const BaseProperty& other) const override;
    zy::string textForm() const override;

    float asFloat() const override;
    uint32_t asUInt() const override;
    osg::Vec2f asVec2f() const override;
    osg::Vec3f asVec3f() const override;
    osg::Vec4f asVec4f() const override;
    zy::string asString() const override;

private:
    T value_{};
};

template <class T>
struct Key {
    double time = 0; // the argument value at which the key applies
    T value{};
    friend bool operator==(const Key&, const Key&) = default;
};

// Where argument value v falls among keys sorted by time: the value there is
// (1 - weight) * keys[lo].value + weight * keys[hi].value. Values at or before
// the first key, and a NaN, give the first key; values at or after the last
// key give the last (lo == hi, weight 0). Otherwise bisection keeps
// keys[lo].time <= v < keys[hi].time, so the span is never empty and never
// leaves the array, whatever v is. `keys` must not be empty.
struct KeySpan {
    size_t lo = 0;
    size_t hi = 0;
    double weight = 0;
};

template <class K>
KeySpan findKeySpan(const std::vector<K>& keys, double v)
{
    const size_t last = keys.size() - 1;
    if (!(v > keys.front().time))
        return {};
    if (v >= keys[last].time)
        return {last, last, 0.0};
    size_t lo = 0, hi = last;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (keys[mid].time <= v)
            lo = mid;
        else
            hi = mid;
    }
    return {lo, hi, (v - keys[lo].time) / (keys[hi].time - keys[lo].time)};
}

// Keys sorted by ascending time, interpolated linearly between neighbours.
// Instantiated for float, osg::Vec2f, osg::Vec3f and osg::Vec4f.
template <class T>
class AnimatedProperty : public BaseAnimatedProperty {
public:
    using ValueType = T;
    using KeyType = Key<T>;

    AnimatedProperty();
    AnimatedProperty(const char* name, int32_t argument, std::vector<KeyType> keys);
    AnimatedProperty(zy::string name, int32_t argument, std::vector<KeyType> keys);

    const std::vector<KeyType>& keys() const noexcept { return keys_; }
    std::vector<KeyType>& keys() noexcept { return keys_; }
    // The value last computed by update (not written to the file).
    const T& value() const noexcept { return value_; }

    const char* className() const override;
    void write(io::IBinaryFileW& out) const override;
    zy::string textForm() const override;
    void update(const IModelArguments& arguments) override;
    void keyRange(double& first, double& last) const override;
    bool equalsAnimated(const BaseAnimatedProperty& other) const override;

    float asFloat() const override;
    osg::Vec2f asVec2f() const override;
    osg::Vec3f asVec3f() const override;
    osg::Vec4f asVec4f() const override;

private:
    std::vector<KeyType> keys_;
    T value_{};
};

// Mirrors one argument: its current value is the argument's value.
class ArgumentProperty : public BaseAnimatedProperty {
public:
    ArgumentProperty();
    ArgumentProperty(const char* name, int32_t argument);
    ArgumentProperty(zy::string name, int32_t argument);

    float value() const noexcept { return value_; }

    const char* className() const override { return "model::ArgumentProperty"; }
    void write(io::IBinaryFileW& out) const override;
    zy::string textForm() const override;
    void update(const IModelArguments& arguments) override;
    void keyRange(double& first, double& last) const override;
    bool equalsAnimated(const BaseAnimatedProperty& other) const override;
    float asFloat() const override { return value_; }

private:
    float value_ = 0.0f;
};

extern template class Property<float>;
extern template class Property<unsigned int>;
extern template class Property<osg::Vec2f>;
extern template class Property<osg::Vec3f>;
extern template class Property<osg::Vec4f>;
extern template class Property<zy::string>;
extern template class AnimatedProperty<float>;
extern template class AnimatedProperty<osg::Vec2f>;
extern template class AnimatedProperty<osg::Vec3f>;
extern template class AnimatedProperty<osg::Vec4f>;

} // namespace model
