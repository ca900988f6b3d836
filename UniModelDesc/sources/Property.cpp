/*
 * Implements the static, keyed and argument-driven material properties for float, uint, string and
 * 2–4 float vectors. A ValueTraits specialisation gives each type its kind, its class name,
 * per-component access, its binary write and its Lua text. The generic templates build equality,
 * interpolation, write and textForm from those traits. Every binary record starts with the class
 * name and the property name, and the per-type payload follows. Explicit instantiations and
 * factory registrations at the end make the same class names known to ModelFactoryManager.
 */
#include "Property.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "IModelArguments.h"
#include "LuaText.h"
#include "ModelFactoryManager.h"
#include "io/IBinaryFileW.h"
#include "zy/ExtException.h"

namespace model {

namespace {

// Values compare within 1e-5 per component; key times within 1e-10.
constexpr double kValueTolerance = 1e-5;
constexpr double kTimeTolerance = 1e-10;

zy::string fixed(double v)
{
    return fixedText(v);
}

// |a - b| within the tolerance, allowing for the rounding of the stored type:
// 1.0 and 1.00001 are 1e-5 apart as written, but 1.00001 stored as a float
// lies a fraction of an ulp further away.
template <class T>
bool within(T a, T b, double tolerance)
{
    // Example with floats 1.0 and 1.00001: the slack is about 1.19e-7. The stored difference of
    // about 1.0000100e-5 stays within 1e-5 + slack.
    const double magnitude = std::max(std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b)));
    const double slack = std::numeric_limits<T>::epsilon() * magnitude;
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= tolerance + slack;
}

// What each value type needs: its kind, its name inside class names, its
// components, and how it is encoded and printed.
template <class T>
struct ValueTraits;

template <>
struct ValueTraits<float> {
    static constexpr ValueKind kind = ValueKind::Float;
    static constexpr const char* staticClass = "model::Property<float>";
    static constexpr const char* animatedClass = "model::AnimatedProperty<float>";
    static constexpr int components = 1;
    // The component accessors let scalars run through the same per-component loops as vectors.
    static float component(const float& v, int) { return v; }
    static float& component(float& v, int) { return v; }
    static void write(io::IBinaryFileW& out, float v) { out.writeF32(v); }
    static zy::string text(float v) { return fixed(v); }
};

template <>
struct ValueTraits<unsigned int> {
    static constexpr ValueKind kind = ValueKind::UInt;
    static constexpr const char* staticClass = "model::Property<unsigned int>";
    // Has no components, so uint values are compared only with == in valuesEqual and never
    // interpolated.
    static void write(io::IBinaryFileW& out, unsigned int v) { out.writeU32(v); }
    // A bare number would read back as a float property.
    static zy::string text(unsigned int v) { return zy::format("uint(%u)", v); }
};

template <>
struct ValueTraits<zy::string> {
    static constexpr ValueKind kind = ValueKind::String;
    // The class name keeps "const char*" even though the value is held as zy::string; the
    // registration below uses the same text.
    static constexpr const char* staticClass = "model::Property<const char*>";
    static void write(io::IBinaryFileW& out, const zy::string& v) { out.writeString(v); }
    static zy::string text(const zy::string& v) { return luaStringLiteral(v); }
};

template <int N>
struct VecTraits {
    using V = osg::Vec<float, N>;
    static constexpr int components = N;
    static float component(const V& v, int i) { return v[i]; }
    static float& component(V& v, int i) { return v[i]; }
    // Writes N raw floats with no count before them, so a reader must know N from the class name.
    static void write(io::IBinaryFileW& out, const V& v) { out.writeF32Array(v.data(), N); }
    // "vec3(1.000000,2.000000,3.000000)"
    static zy::string text(const V& v)
    {
        // Components are separated by commas with no spaces.
        zy::string s = zy::format("vec%d(", N);
        for (int i = 0; i < N; ++i)
            s += (i ? "," : "") + fixed(v[i]);
        return s + ")";
    }
};

template <>
struct ValueTraits<osg::Vec2f> : VecTraits<2> {
    static constexpr ValueKind kind = ValueKind::Vec2f;
    static constexpr const char* staticClass = "model::Property<osg::Vec2f>";
    static constexpr const char* animatedClass = "model::AnimatedProperty<osg::Vec2f>";
    static constexpr const char* animationFunction = "animation_vec2";
};

template <>
struct ValueTraits<osg::Vec3f> : VecTraits<3> {
    static constexpr ValueKind kind = ValueKind::Vec3f;
    static constexpr const char* staticClass = "model::Property<osg::Vec3f>";
    static constexpr const char* animatedClass = "model::AnimatedProperty<osg::Vec3f>";
    static constexpr const char* animationFunction = "animation_vec3";
};

template <>
struct ValueTraits<osg::Vec4f> : VecTraits<4> {
    static constexpr ValueKind kind = ValueKind::Vec4f;
    static constexpr const char* staticClass = "model::Property<osg::Vec4f>";
    static constexpr const char* animatedClass = "model::AnimatedProperty<osg::Vec4f>";
    static constexpr const char* animationFunction = "animation_vec4";
};

template <class T>
bool valuesClose(const T& a, const T& b)
{
    using Traits = ValueTraits<T>;
    // Fails as soon as any one component is out of tolerance.
    for (int i = 0; i < Traits::components; ++i)
        if (!within(Traits::component(a, i), Traits::component(b, i), kValueTolerance))
            return false;
    return true;
}

template <class T>
bool valuesEqual(const T& a, const T& b)
{
    // Exact types compare exactly; float-based types compare with tolerance.
    if constexpr (std::is_same_v<T, unsigned int> || std::is_same_v<T, zy::string>)
        return a == b;
    else
        return valuesClose(a, b);
}

// (1 - s)·a + s·b per component, with both weights rounded to single precision.
template <class T>
T interpolate(const T& a, const T& b, double s)
{
    using Traits = ValueTraits<T>;
    // Example: a = 0, b = 8, s = 0.25 gives 0.75·0 + 0.25·8 = 2.
    const float ws = static_cast<float>(s);
    const float wa = static_cast<float>(1.0 - s);
    T r{};
    for (int i = 0; i < Traits::components; ++i)
        Traits::component(r, i) = wa * Traits::component(a, i) + ws * Traits::component(b, i);
    return r;
}

void writeHeader(io::IBinaryFileW& out, const BaseProperty& p)
{
    // Every record starts with these two strings, ahead of the type-specific payload.
    out.writeString(p.className());
    out.writeString(p.name());
}

} // namespace

// Property<T> -------------------------------------------------------------

template <class T>
Property<T>::Property() : BaseProperty(ValueTraits<T>::kind, zy::string())
{
}

template <class T>
Property<T>::Property(const char* name, T value)
    : BaseProperty(ValueTraits<T>::kind, name), value_(std::move(value))
{
}

template <class T>
Property<T>::Property(zy::string name, T value)
    : BaseProperty(ValueTraits<T>::kind, std::move(name)), value_(std::move(value))
{
}

template <class T>
const char* Property<T>::className() const
{
    return ValueTraits<T>::staticClass;
}

template <class T>
void Property<T>::write(io::IBinaryFileW& out) const
{
    writeHeader(out, *this);
    ValueTraits<T>::write(out, value_);
}

template <class T>
bool Property<T>::equals(const BaseProperty& other) const
{
    if (this == &other)
        return true;
    // Only once sameIdentity agrees is other read as a Property<T>.
    return sameIdentity(other) && valuesEqual(value_, static_cast<const Property&>(other).value_);
}

template <class T>
zy::string Property<T>::textForm() const
{
    // Forms "key = value;", e.g. a uint property gives its key followed by " = uint(3);".
    return luaFieldKey(name()) + " = " + ValueTraits<T>::text(value_) + ";";
}

template <class T>
float Property<T>::asFloat() const
{
    // A matching type returns its own value; every other type defers to BaseProperty's conversion.
    if constexpr (std::is_same_v<T, float>)
        return value_;
    else
        return BaseProperty::asFloat();
}

template <class T>
uint32_t Property<T>::asUInt() const
{
    if constexpr (std::is_same_v<T, unsigned int>)
        return value_;
    else
        return BaseProperty::asUInt();
}

template <class T>
osg::Vec2f Property<T>::asVec2f() const
{
    if constexpr (std::is_same_v<T, osg::Vec2f>)
        return value_;
    else
        return BaseProperty::asVec2f();
}

template <class T>
osg::Vec3f Property<T>::asVec3f() const
{
    if constexpr (std::is_same_v<T, osg::Vec3f>)
        return value_;
    else
        return BaseProperty::asVec3f();
}

template <class T>
osg::Vec4f Property<T>::asVec4f() const
{
    if constexpr (std::is_same_v<T, osg::Vec4f>)
        return value_;
    else
        return BaseProperty::asVec4f();
}

template <class T>
zy::string Property<T>::asString() const
{
    if constexpr (std::is_same_v<T, zy::string>)
        return value_;
    else
        return BaseProperty::asString();
}

// AnimatedProperty<T> -----------------------------------------------------

template <class T>
AnimatedProperty<T>::AnimatedProperty() : BaseAnimatedProperty(ValueTraits<T>::kind, zy::string(), -1)
{
}

template <class T>
AnimatedProperty<T>::AnimatedProperty(const char* name, int32_t argument, std::vector<KeyType> keys)
    : BaseAnimatedProperty(ValueTraits<T>::kind, name, argument), keys_(std::move(keys))
{
}

template <class T>
AnimatedProperty<T>::AnimatedProperty(zy::string name, int32_t argument, std::vector<KeyType> keys)
    : BaseAnimatedProperty(ValueTraits<T>::kind, std::move(name), argument), keys_(std::move(keys))
{
}

template <class T>
const char* AnimatedProperty<T>::className() const
{
    return ValueTraits<T>::animatedClass;
}

template <class T>
void AnimatedProperty<T>::write(io::IBinaryFileW& out) const
{
    writeHeader(out, *this);
    // Layout: header, argument as i32, key count as u32, then for each key its time as f64 and its
    // value.
    out.writeI32(argument());
    out.writeU32(static_cast<uint32_t>(keys_.size()));
    for (const KeyType& k : keys_) {
        out.writeF64(k.time);
        ValueTraits<T>::write(out, k.value);
    }
}

template <class T>
zy::string AnimatedProperty<T>::textForm() const
{
    zy::string s = luaFieldKey(name());
    // Float keys without an argument use anim(...), whose list starts directly with the first key.
    // Otherwise the argument comes first and every key is preceded by a comma.
    if constexpr (std::is_same_v<T, float>) {
        // Without an argument the key list alone is the value ("anim"), which
        // reads back as the same property; "animation" needs an argument.
        if (argument() < 0)
            s += " = anim(";
        else
            s += zy::format(" = animation(%u", static_cast<uint32_t>(argument()));
    } else {
        s += zy::format(" = %s(%u", ValueTraits<T>::animationFunction, static_cast<uint32_t>(argument()));
    }
    // Example: argument 2 with two keys gives "animation(2,t0,v0,t1,v1);". With no argument it
    // gives "anim(t0,v0,t1,v1);".
    bool first = std::is_same_v<T, float> && argument() < 0;
    for (const KeyType& k : keys_) {
        s += first ? "" : ",";
        first = false;
        s += fixed(k.time) + "," + ValueTraits<T>::text(k.value);
    }
    return s + ");";
}

template <class T>
void AnimatedProperty<T>::update(const IModelArguments& arguments)
{
    // With no keys, the current value is kept unchanged.
    if (keys_.empty())
        return;
    const KeySpan span = findKeySpan(keys_, static_cast<double>(arguments.value(argument())));
    // When the span collapses to one key, that key's value is used as is; otherwise the
    // neighbouring keys are blended by the span weight.
    value_ = span.lo == span.hi ? keys_[span.lo].value
                                : interpolate(keys_[span.lo].value, keys_[span.hi].value, span.weight);
}

template <class T>
void AnimatedProperty<T>::keyRange(double& first, double& last) const
{
    // An empty key list reports the range 0 to 0.
    first = keys_.empty() ? 0.0 : keys_.front().time;
    last = keys_.empty() ? 0.0 : keys_.back().time;
}

template <class T>
bool AnimatedProperty<T>::equalsAnimated(const BaseAnimatedProperty& other) const
{
    if (this == &other)
        return true;
    // Equal only with the same identity, argument, key count, key times within 1e-10 and values
    // within 1e-5, key by key.
    if (!sameIdentity(other) || argument() != other.argument())
        return false;
    const auto& o = static_cast<const AnimatedProperty&>(other);
    if (keys_.size() != o.keys_.size())
        return false;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (!within(keys_[i].time, o.keys_[i].time, kTimeTolerance) ||
            !valuesClose(keys_[i].value, o.keys_[i].value))
            return false;
    return true;
}

template <class T>
float AnimatedProperty<T>::asFloat() const
{
    if constexpr (std::is_same_v<T, float>)
        return value_;
    else
        return BaseProperty::asFloat();
}

template <class T>
osg::Vec2f AnimatedProperty<T>::asVec2f() const
{
    if constexpr (std::is_same_v<T, osg::Vec2f>)
        return value_;
    else
        return BaseProperty::asVec2f();
}

template <class T>
osg::Vec3f AnimatedProperty<T>::asVec3f() const
{
    if constexpr (std::is_same_v<T, osg::Vec3f>)
        return value_;
    else
        return BaseProperty::asVec3f();
}

template <class T>
osg::Vec4f AnimatedProperty<T>::asVec4f() const
{
    if constexpr (std::is_same_v<T, osg::Vec4f>)
        return value_;
    else
        return BaseProperty::asVec4f();
}

// ArgumentProperty --------------------------------------------------------

ArgumentProperty::ArgumentProperty() : BaseAnimatedProperty(ValueKind::Float, zy::string(), -1) {}

// Holds no keys; its value is the argument's current value, taken as is.
ArgumentProperty::ArgumentProperty(const char* name, int32_t argument)
    : BaseAnimatedProperty(ValueKind::Float, name, argument)
{
}

ArgumentProperty::ArgumentProperty(zy::string name, int32_t argument)
    : BaseAnimatedProperty(ValueKind::Float, std::move(name), argument)
{
}

void ArgumentProperty::write(io::IBinaryFileW& out) const
{
    writeHeader(out, *this);
    // Only the header and the argument are written; there is no key payload.
    out.writeI32(argument());
}

zy::string ArgumentProperty::textForm() const
{
    return luaFieldKey(name()) + zy::format(" = argument(%u);", static_cast<uint32_t>(argument()));
}

void ArgumentProperty::update(const IModelArguments& arguments)
{
    value_ = arguments.value(argument());
}

void ArgumentProperty::keyRange(double& first, double& last) const
{
    // Having no keys, it always reports the range 0 to 0.
    first = last = 0.0;
}

bool ArgumentProperty::equalsAnimated(const BaseAnimatedProperty& other) const
{
    // Without keys, identity and argument decide equality.
    return this == &other || (sameIdentity(other) && argument() == other.argument());
}

// The member templates are defined only in this file, so only the types listed here can be linked
// against.
template class Property<float>;
template class Property<unsigned int>;
template class Property<osg::Vec2f>;
template class Property<osg::Vec3f>;
template class Property<osg::Vec4f>;
template class Property<zy::string>;
template class AnimatedProperty<float>;
template class AnimatedProperty<osg::Vec2f>;
template class AnimatedProperty<osg::Vec3f>;
template class AnimatedProperty<osg::Vec4f>;

namespace {
// Each registration's name matches the className() text that write() puts in the header of that
// type.
template <class Class>
using Reg = zy::regClass<Class, ModelFactoryManager>;

const Reg<Property<float>> regFloat("model::Property<float>");
const Reg<Property<unsigned int>> regUInt("model::Property<unsigned int>");
const Reg<Property<osg::Vec2f>> regVec2f("model::Property<osg::Vec2f>");
const Reg<Property<osg::Vec3f>> regVec3f("model::Property<osg::Vec3f>");
const Reg<Property<osg::Vec4f>> regVec4f("model::Property<osg::Vec4f>");
const Reg<Property<zy::string>> regString("model::Property<const char*>");
const Reg<AnimatedProperty<float>> regAnimatedFloat("model::AnimatedProperty<float>");
const Reg<AnimatedProperty<osg::Vec2f>> regAnimatedVec2f("model::AnimatedProperty<osg::Vec2f>");
const Reg<AnimatedProperty<osg::Vec3f>> regAnimatedVec3f("model::AnimatedProperty<osg::Vec3f>");
const Reg<AnimatedProperty<osg::Vec4f>> regAnimatedVec4f("model::AnimatedProperty<osg::Vec4f>");
const Reg<ArgumentProperty> regArgument("model::ArgumentProperty");
} // namespace

} // namespace model
