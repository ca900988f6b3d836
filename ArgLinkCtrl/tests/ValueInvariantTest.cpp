// The value invariant over random controllers: the value is the static value
// composed with every track evaluated at its argument's time, in track order; and
// an absolute edit reads back as the value set while the other parts keep theirs.
// The expected values are built here from the parts' own values, not through the
// controller's composition code.
#include <random>

#include "ArgLinkTestSupport.h"

namespace arglink_test {
namespace {

enum class KindId { Float, Point3, Position, Rotation, Scale, Visibility };

// A part's value (or a composite), in one form every kind fits: a scalar, a
// point, or a matrix for rotations and scales.
struct Val {
    float f = 0;
    Point3 p;
    Matrix3 m;
};

float Distance(KindId k, const Val& a, const Val& b) {
    switch (k) {
    case KindId::Float:
    case KindId::Visibility: return std::fabs(a.f - b.f);
    case KindId::Point3:
    case KindId::Position: return std::max({std::fabs(a.p.x - b.p.x), std::fabs(a.p.y - b.p.y), std::fabs(a.p.z - b.p.z)});
    default: {
        float d = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(a.m[r][c] - b.m[r][c]));
        return d;
    }
    }
}

// The absolute value of a host controller (a part) or of an argument controller.
Val ValueOf(KindId k, Control* c, TimeValue t) {
    Val v;
    Interval valid = FOREVER;
    switch (k) {
    case KindId::Float:
    case KindId::Visibility: c->GetValue(t, &v.f, valid, CTRL_ABSOLUTE); break;
    case KindId::Point3:
    case KindId::Position: c->GetValue(t, &v.p, valid, CTRL_ABSOLUTE); break;
    case KindId::Rotation: {
        Quat q;
        c->GetValue(t, &q, valid, CTRL_ABSOLUTE);
        q.MakeMatrix(v.m);
        break;
    }
    case KindId::Scale: {
        ScaleValue s;
        c->GetValue(t, &s, valid, CTRL_ABSOLUTE);
        v.m = s.ToMatrix();
        break;
    }
    }
    return v;
}

class Random {
public:
    explicit Random(unsigned seed) : rng_(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool Coin() { return Int(0, 1) == 1; }
    Point3 Point(float r) { return Point3(Float(-r, r), Float(-r, r), Float(-r, r)); }
    Quat Rotation() { return QFromAngAxis(Float(-3.f, 3.f), Point(1.f) + Point3(0.f, 0.f, 1.5f)); }

private:
    std::mt19937 rng_;
};

// Gives a part a constant value or keys at distinct times.
void Randomise(KindId k, Control* c, Random& r, bool keyed) {
    IKeyControl* keys = GetKeyControlInterface(c);
    const int count = keyed ? r.Int(1, 3) : 0;
    std::vector<TimeValue> times;
    for (int i = 0; i < count; ++i) {
        TimeValue t = r.Int(-20, 60) * 160;
        if (std::find(times.begin(), times.end(), t) == times.end()) times.push_back(t);
    }
    if (k == KindId::Visibility) {
        for (TimeValue t : times) {
            IKey key;
            key.time = t;
            keys->AppendKey(&key);
        }
        keys->SortKeys();
        return;
    }
    if (times.empty()) {
        switch (k) {
        case KindId::Float: SetFloat(c, 0, r.Float(-5, 5)); break;
        case KindId::Point3:
        case KindId::Position: {
            Point3 p = r.Point(5);
            c->SetValue(0, &p, 1, CTRL_ABSOLUTE);
            break;
        }
        case KindId::Rotation: {
            Quat q = r.Rotation();
            c->SetValue(0, &q, 1, CTRL_ABSOLUTE);
            break;
        }
        case KindId::Scale: {
            ScaleValue s(Point3(r.Float(0.5f, 2), r.Float(0.5f, 2), r.Float(0.5f, 2)));
            c->SetValue(0, &s, 1, CTRL_ABSOLUTE);
            break;
        }
        default: break;
        }
        return;
    }
    for (TimeValue t : times) {
        switch (k) {
        case KindId::Float: AddKey<ILinFloatKey>(c, t, r.Float(-5, 5)); break;
        case KindId::Point3: AddKey<IBezPoint3Key>(c, t, r.Point(5)); break;
        case KindId::Position: AddKey<ILinPoint3Key>(c, t, r.Point(5)); break;
        case KindId::Rotation: AddKey<ILinRotKey>(c, t, r.Rotation()); break;
        // Axis-aligned scales: their composition is again a scale.
        case KindId::Scale:
            AddKey<ILinScaleKey>(c, t, ScaleValue(Point3(r.Float(0.5f, 2), r.Float(0.5f, 2), r.Float(0.5f, 2))));
            break;
        default: break;
        }
    }
}

// The composition of the parts' values in evaluation order.
Val Compose(KindId k, const Val& staticValue, const std::vector<Val>& tracks, bool disabled) {
    Val out = staticValue;
    if (k == KindId::Visibility) {
        out.f = 1.f;
        if (!disabled)
            for (const Val& t : tracks) out.f *= t.f > 0 ? 1.f : 0.f;
        return out;
    }
    if (disabled) return out;
    for (const Val& t : tracks) {
        out.f += t.f;
        out.p += t.p;
        out.m = t.m * out.m; // each part is pre-applied onto the previous ones
    }
    return out;
}

ArgLinkCtrl* MakeKind(KindId k) {
    switch (k) {
    case KindId::Float: return new FloatArgBasedControl(false);
    case KindId::Point3: return new Point3ArgBasedControl(false);
    case KindId::Position: return new PositionArgBasedControl(false);
    case KindId::Rotation: return new RotationArgBasedControl(false);
    case KindId::Scale: return new ScaleArgBasedControl(false);
    default: return new VisibilityArgBasedControl(false);
    }
}

void SetAbsolute(KindId k, Control* c, TimeValue t, Random& r, Val& wanted) {
    switch (k) {
    case KindId::Float:
        wanted.f = r.Float(-8, 8);
        SetFloat(c, t, wanted.f);
        break;
    case KindId::Point3:
    case KindId::Position:
        wanted.p = r.Point(8);
        c->SetValue(t, &wanted.p, 1, CTRL_ABSOLUTE);
        break;
    default: {
        Quat q = r.Rotation();
        q.MakeMatrix(wanted.m);
        c->SetValue(t, &q, 1, CTRL_ABSOLUTE);
        break;
    }
    }
}

using ValueInvariant = ArgLinkTest;

TEST_F(ValueInvariant, HoldsForRandomControllers) {
    Random r(20261212);
    const KindId kinds[] = {KindId::Float, KindId::Point3, KindId::Position,
                            KindId::Rotation, KindId::Scale, KindId::Visibility};
    for (int trial = 0; trial < 600; ++trial) {
        const KindId k = kinds[trial % 6];
        SCOPED_TRACE("trial " + std::to_string(trial));
        host.SetAnimateButtonState(FALSE);
        ArgLinkCtrl* c = holder->Hold(MakeKind(k));
        Control* staticPart = static_cast<Control*>(c->GetReference(0));
        Randomise(k, staticPart, r, false);
        const int n = r.Int(0, 4);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(c->AppendNewTrack(), i);
            c->StoreTrackArgument(i, r.Int(0, 3));
            Randomise(k, c->GetTrackController(i), r, r.Int(0, 3) > 0);
        }
        // Remembered times for some arguments, then the current one and the slider.
        for (int a = 0; a < 4; ++a) {
            if (!r.Coin()) continue;
            manager.SetCurrentArgument(a);
            host.SetTime(r.Int(-10, 50) * 160);
        }
        manager.SetCurrentArgument(r.Int(-1, 3));
        host.SetTime(r.Int(-10, 50) * 160 + r.Int(0, 159));
        c->SetDisabled(r.Int(0, 4) == 0);
        const TimeValue t = host.GetTime();

        // Each part at its argument's time, read before the controller records any.
        auto trackTime = [&](int i) {
            const int a = c->GetTrackArgument(i);
            TimeValue remembered = 0;
            return a == manager.GetCurrentArgument() ? t : (manager.RememberedTime(a, remembered) ? remembered : 0);
        };
        std::vector<Val> tracks;
        for (int i = 0; i < n; ++i) tracks.push_back(ValueOf(k, c->GetTrackController(i), trackTime(i)));
        const Val staticValue = ValueOf(k, staticPart, 0);
        const Val expected = Compose(k, staticValue, tracks, c->IsDisabled());
        ASSERT_LE(Distance(k, ValueOf(k, c, t), expected), 1e-4f);

        if (k == KindId::Scale || k == KindId::Visibility) continue;
        // An absolute edit: into the active track in animation mode, else the static.
        if (n > 0 && r.Coin()) c->SetActiveTrack(r.Int(0, n - 1)); // may move the slider
        host.SetAnimateButtonState(r.Coin());
        const TimeValue te = host.GetTime();
        const bool toTrack = !c->IsDisabled() && c->GetActiveTrack() >= 0 && host.GetAnimateButtonState();
        const int target = toTrack ? c->GetActiveTrack() : -1;
        std::vector<Val> before;
        for (int i = 0; i < n; ++i) before.push_back(ValueOf(k, c->GetTrackController(i), trackTime(i)));
        Val wanted;
        SetAbsolute(k, c, te, r, wanted);
        ASSERT_LE(Distance(k, ValueOf(k, c, te), wanted), 1e-5f);
        for (int i = 0; i < n; ++i)
            if (i != target) ASSERT_LE(Distance(k, ValueOf(k, c->GetTrackController(i), trackTime(i)), before[std::size_t(i)]), 0.f);
        if (target >= 0) ASSERT_LE(Distance(k, ValueOf(k, staticPart, 0), staticValue), 0.f);
    }
}

} // namespace
} // namespace arglink_test
