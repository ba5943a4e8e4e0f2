// The lane scheduler ("road train"): runs one indicator over LANES independent
// units (series of a multi-asset run, option sets of a multi-option run) whose
// lengths and warm-ups differ, in lane batches whose widths are powers of two.
//
// Time axis: all units are aligned at the end of their series. With R the
// longest first-series length, a unit of length n joins at global step
// (R - n) + in_pos, the step of its first unconsumed value, and every unit
// reaches its end at step R. Running units therefore never leave early: the
// set of running units only grows, and a step never spans a join. Each step
// cuts the running units, in start order, into batches of the largest powers
// of two that fit (7 running units on 8 lanes: 4, 2, 1), so no lane is ever
// padded, and hands each batch to the driver's kernel for exactly that width.
//
// A driver is any type with a const member template
//
//     template <std::size_t W>
//     void next_run(const LaneInputs<W>& inputs, const LaneOutputs<W>& outputs,
//                   const LaneStates<State, W>& states,
//                   const LaneParams<Params, W>& params) const;
//
// for W = 1, 2, 4, 8, 16 (only widths up to LANES are ever instantiated).
// Lane j of the four arrays is one unit: inputs[j][k] is its window of input
// series k (lookback history values, then the step's new values), outputs[j][k]
// its window of output k (one slot per new value, empty for an output that was
// not requested), states[j] its running state, params[j] its option record
// (nullptr in multi-asset runs). Every lane of a batch has the same number of
// new values. A driver keeps nothing between calls: the next step may put the
// same unit in another lane or a batch of another width.
//
// Windows are views into the caller's input series and into the output
// vectors that each Asset owns; nothing is copied and nothing is allocated per
// step. Broken invariants throw kelvox::InternalError.
#pragma once
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/internal_error.hpp"

namespace kelvox::lanes::road_train {

// Parameter type of multi-asset runs, which have no per-unit options.
struct NoParams {};

// One input window (read-only) and one output window (writable).
using InWindow = std::span<const double>;
using OutWindow = std::span<double>;
// A lane's windows: one per input series, one per output, in order.
using InWindows = std::span<const InWindow>;
using OutWindows = std::span<const OutWindow>;

// The four per-lane lists that a driver's next_run<W> receives.
template <std::size_t W>
using LaneInputs = std::array<InWindows, W>;
template <std::size_t W>
using LaneOutputs = std::array<OutWindows, W>;
template <class State, std::size_t W>
using LaneStates = std::array<State*, W>;
template <class Params, std::size_t W>
using LaneParams = std::array<const Params*, W>;

// Most input series and outputs one unit may have (window lists are kept in
// fixed storage so that a step allocates nothing).
inline constexpr std::size_t max_series = 8;

// One scheduled unit.
template <class State, class Params = NoParams>
struct Asset {
    // One whole read-only series per input of the indicator; the first fixes
    // the unit's length. Later series must be at least as long.
    std::vector<InWindow> inputs;
    // One output vector per output, sized by the caller (normally the series
    // length less the warm-up); an empty vector is an output not requested.
    // The unit owns them during the run; into_results hands them back.
    common::Outputs outputs;
    // Running state, updated in place by the driver, handed back at the end.
    State state{};
    // The caller's index (0 .. LANES - 1); fixes the order of the results.
    std::uint64_t id = 0;
    // Global step at which the unit joins; computed when the last unit is added.
    std::uint64_t start = 0;
    // History values repeated ahead of the new values in each input window.
    std::uint64_t lookback = 0;
    // Index of the next input value not yet consumed (the warm-up's length).
    std::uint64_t in_pos = 0;
    // Index of the next output slot to write.
    std::uint64_t out_pos = 0;
    // Where output k stands against the first: its window starts at slot
    // out_pos + out_shift[k]. Outputs whose warm-ups filled different numbers
    // of leading slots (a running average's intermediate stages) line up
    // through it; 0 for the first output and for outputs that run in step.
    std::array<std::int64_t, max_series> out_shift{};
    // The unit's option record (multi-option runs), owned by the caller.
    const Params* params = nullptr;
};

// One batch of one step: W lanes.
template <std::size_t W, class State, class Params = NoParams>
struct Trailer {
    static constexpr std::uint64_t lanes = W;
    LaneInputs<W> inputs{};
    LaneOutputs<W> outputs{};
    LaneStates<State, W> states{};
    LaneParams<Params, W> params{};
};

// The final states, with the output vectors each unit owned, in ascending id
// order (the caller's order when ids are 0 .. LANES - 1).
template <class State>
struct Results {
    std::vector<State> states;
    std::vector<common::Outputs> outputs;
    std::vector<std::uint64_t> ids;
};

namespace detail {
template <std::size_t LANES>
constexpr std::size_t width_count() {
    std::size_t n = 0;
    for (std::size_t w = LANES; w >= 1; w /= 2) ++n;
    return n;
}
template <std::size_t LANES, class State, class Params, class Seq>
struct TrailerTuple;
template <std::size_t LANES, class State, class Params, std::size_t... K>
struct TrailerTuple<LANES, State, Params, std::index_sequence<K...>> {
    // Index k holds the batch of width LANES >> k: widest first.
    using type = std::tuple<Trailer<(LANES >> K), State, Params>...>;
};
}  // namespace detail

template <class D, class State, class Params, std::size_t W>
concept DriverFor = requires(const D& d, const LaneInputs<W>& in, const LaneOutputs<W>& out,
                             const LaneStates<State, W>& st, const LaneParams<Params, W>& pa) {
    d.template next_run<W>(in, out, st, pa);
};

// A driver for every batch width a mover of LANES lanes can form.
template <class D, class State, class Params, std::size_t LANES>
concept Driver = DriverFor<D, State, Params, 1> && (LANES < 2 || DriverFor<D, State, Params, 2>) &&
                 (LANES < 4 || DriverFor<D, State, Params, 4>) &&
                 (LANES < 8 || DriverFor<D, State, Params, 8>) &&
                 (LANES < 16 || DriverFor<D, State, Params, 16>);

template <std::size_t LANES, class State, class Params = NoParams>
    requires(LANES == 1 || LANES == 2 || LANES == 4 || LANES == 8 || LANES == 16)
class PrimeMover {
public:
    using AssetType = Asset<State, Params>;
    static constexpr std::size_t widths = detail::width_count<LANES>();

    // The batches of one step: at most one per width (the widths of a step are
    // distinct powers of two), widest first.
    struct Step {
        // New values per lane in this step.
        std::uint64_t length = 0;
        // Bit k set when the batch of width LANES >> k is part of the step.
        std::uint32_t present = 0;
        typename detail::TrailerTuple<LANES, State, Params, std::make_index_sequence<widths>>::type batches;

        // Calls f(trailer) for each batch of the step, widest first.
        template <class F>
        void for_each_batch(F&& f) {
            for_each_impl(f, std::make_index_sequence<widths>{});
        }
        template <class F>
        void for_each_batch(F&& f) const {
            for_each_impl(f, std::make_index_sequence<widths>{});
        }
        // The batch of width W (meaningful when present(W)).
        template <std::size_t W>
        auto& batch() {
            return std::get<index_of<W>()>(batches);
        }
        template <std::size_t W>
        const auto& batch() const {
            return std::get<index_of<W>()>(batches);
        }
        template <std::size_t W>
        bool has() const {
            return (present >> index_of<W>()) & 1u;
        }
        // The widths of the step's batches, widest first.
        std::vector<std::size_t> batch_widths() const {
            std::vector<std::size_t> w;
            for (std::size_t k = 0; k < widths; ++k)
                if (present & (1u << k)) w.push_back(LANES >> k);
            return w;
        }

    private:
        template <std::size_t W>
        static constexpr std::size_t index_of() {
            static_assert(W >= 1 && W <= LANES && (W & (W - 1)) == 0, "batch width must be a power of two up to LANES");
            std::size_t k = 0;
            while ((LANES >> k) != W) ++k;
            return k;
        }
        template <class F, std::size_t... K>
        void for_each_impl(F& f, std::index_sequence<K...>) {
            ((present & (1u << K) ? (void)f(std::get<K>(batches)) : (void)0), ...);
        }
        template <class F, std::size_t... K>
        void for_each_impl(F& f, std::index_sequence<K...>) const {
            ((present & (1u << K) ? (void)f(std::get<K>(batches)) : (void)0), ...);
        }
    };

    PrimeMover() { assets_.reserve(LANES); }
    PrimeMover(const PrimeMover&) = delete;
    PrimeMover& operator=(const PrimeMover&) = delete;
    PrimeMover(PrimeMover&&) noexcept = default;
    PrimeMover& operator=(PrimeMover&&) noexcept = default;

    // Appends one unit. The LANES-th call aligns every unit at the end of the
    // series (start = R - length + in_pos) and orders the units by start,
    // stably; after every call the position is the first unit's start.
    void add_asset(AssetType asset) {
        ensure(assets_.size() < LANES, "road train: more assets than lanes");
        ensure(!asset.inputs.empty(), "road train: asset without input series");
        ensure(asset.inputs.size() <= max_series, "road train: too many input series");
        ensure(asset.outputs.size() <= max_series, "road train: too many outputs");
        order_[assets_.size()] = static_cast<std::uint8_t>(assets_.size());
        assets_.push_back(std::move(asset));
        if (assets_.size() == LANES) {
            run_length_ = 0;
            for (const auto& a : assets_) run_length_ = std::max<std::uint64_t>(run_length_, a.inputs[0].size());
            for (auto& a : assets_) a.start = (run_length_ - a.inputs[0].size()) + a.in_pos;
            // Stable insertion sort of the unit order by start.
            for (std::size_t i = 1; i < LANES; ++i) {
                const std::uint8_t u = order_[i];
                std::size_t j = i;
                for (; j > 0 && assets_[order_[j - 1]].start > assets_[u].start; --j) order_[j] = order_[j - 1];
                order_[j] = u;
            }
        }
        position_ = assets_[order_[0]].start;
    }

    // Builds the batches of the next step into `step`, advancing the units'
    // in_pos and out_pos and the position. Returns false when the run is over
    // (then every later call returns false too). The step's windows stay valid
    // until the mover is stepped again, moved or consumed.
    bool next(Step& step) {
        step.present = 0;
        step.length = 0;
        if (assets_.size() != LANES) {
            ensure(assets_.empty(), "road train: stepped before every asset was added");
            return false;
        }
        std::array<std::uint8_t, LANES> active;
        std::size_t n_active = 0;
        bool pending = false;
        std::uint64_t next_start = 0;
        for (std::size_t k = 0; k < LANES; ++k) {
            const std::uint8_t u = order_[k];
            const std::uint64_t s = assets_[u].start;
            if (s <= position_) {
                active[n_active++] = u;
            } else if (!pending || s < next_start) {
                pending = true;
                next_start = s;
            }
        }
        if (n_active == 0) return false;
        const std::uint64_t len =
            pending ? next_start - position_ : (run_length_ > position_ ? run_length_ - position_ : 0);
        if (len == 0) return false;

        step.length = len;
        std::size_t placed = 0;
        cut(step, active, n_active, placed, len, std::make_index_sequence<widths>{});
        position_ += len;
        return true;
    }

    // Runs the driver over every step, then returns the final states and
    // outputs in id order. Consumes the mover.
    template <class D>
        requires Driver<D, State, Params, LANES>
    Results<State> drive(const D& driver) && {
        Step step;
        while (next(step)) {
            step.for_each_batch([&](auto& t) {
                constexpr std::size_t W = std::remove_reference_t<decltype(t)>::lanes;
                driver.template next_run<W>(t.inputs, t.outputs, t.states, t.params);
            });
        }
        return std::move(*this).into_results();
    }

    // Hands back each unit's state and outputs, ordered by id (stable: equal
    // ids keep start order). Consumes the mover.
    Results<State> into_results() && {
        Results<State> r;
        // order_ holds the units in start order (in order of addition until
        // the last one is added).
        const std::size_t n = std::min(assets_.size(), LANES);
        std::array<std::uint8_t, LANES> by_id = order_;
        if constexpr (LANES > 1) {  // one unit is in order (and g++ flags the loop that never runs)
            for (std::size_t i = 1; i < n; ++i) {
                const std::uint8_t u = by_id[i];
                std::size_t j = i;
                for (; j > 0 && assets_[by_id[j - 1]].id > assets_[u].id; --j) by_id[j] = by_id[j - 1];
                by_id[j] = u;
            }
        }
        r.states.reserve(n);
        r.outputs.reserve(n);
        r.ids.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            AssetType& a = assets_[by_id[i]];
            r.states.push_back(std::move(a.state));
            r.outputs.push_back(std::move(a.outputs));
            r.ids.push_back(a.id);
        }
        assets_.clear();
        return r;
    }

    // Inspection.
    std::uint64_t position() const { return position_; }
    std::uint64_t run_length() const { return run_length_; }
    std::size_t size() const { return assets_.size(); }
    // The k-th unit in schedule order (start order once all are added).
    const AssetType& asset(std::size_t k) const { return assets_[order_[k]]; }

private:
    struct Windows {
        std::array<InWindow, max_series> in{};
        std::array<OutWindow, max_series> out{};
    };

    template <std::size_t... K>
    void cut(Step& step, const std::array<std::uint8_t, LANES>& active, std::size_t n_active, std::size_t& placed,
             std::uint64_t len, std::index_sequence<K...>) {
        (cut_width<K>(step, active, n_active, placed, len), ...);
    }

    // Fills the batch of width LANES >> K when enough active units remain.
    template <std::size_t K>
    void cut_width(Step& step, const std::array<std::uint8_t, LANES>& active, std::size_t n_active,
                   std::size_t& placed, std::uint64_t len) {
        constexpr std::size_t W = LANES >> K;
        if (n_active - placed < W) return;
        auto& t = std::get<K>(step.batches);
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint8_t u = active[placed + j];
            AssetType& a = assets_[u];
            Windows& w = windows_[u];
            t.states[j] = &a.state;
            t.params[j] = a.params;
            t.inputs[j] = InWindows(w.in.data(), a.inputs.size());
            t.outputs[j] = OutWindows(w.out.data(), a.outputs.size());
            fill_windows(a, w, len);
        }
        step.present |= 1u << K;
        placed += W;
    }

    static void fill_windows(AssetType& a, Windows& w, std::uint64_t len) {
        ensure(!a.inputs.empty(), "road train: asset without input series");
        ensure(!a.outputs.empty(), "road train: asset without outputs");

        // Input windows: lookback history values, then len new values, both
        // ends clipped to the first series' length.
        const std::uint64_t n = a.inputs[0].size();
        const std::uint64_t lo0 = a.in_pos >= a.lookback ? a.in_pos - a.lookback : 0;
        const std::uint64_t lo = std::min(lo0, n);
        const std::uint64_t hi = std::min(lo0 + a.lookback + len, n);
        // A driver reads lookback + len values from every window: a window
        // the series cannot fill is a caller fault, stopped here rather than
        // read out of bounds.
        ensure(hi - lo == a.lookback + len, "road train: input window runs past the end of the series");
        for (std::size_t k = 0; k < a.inputs.size(); ++k) {
            ensure(a.inputs[k].size() >= hi, "road train: input series shorter than the window");
            w.in[k] = a.inputs[k].subspan(lo, hi - lo);
        }
        a.in_pos = hi;

        // Output windows: len slots from out_pos (plus the output's shift),
        // clipped to the first output's length; shorter outputs (not
        // requested) get what fits.
        const std::uint64_t o_len = a.outputs[0].size();
        const std::uint64_t o = std::min(a.out_pos, o_len);
        const std::uint64_t e = std::min(o + len, o_len);
        for (std::size_t k = 0; k < a.outputs.size(); ++k) {
            auto& out = a.outputs[k];
            const std::int64_t shift = a.out_shift[k];
            // An empty output (not requested, or without slots for this unit)
            // gets an empty window wherever its shift would place it.
            if (out.empty()) {
                w.out[k] = OutWindow(out.data(), 0);
                continue;
            }
            ensure(shift >= 0 || o >= 0 - static_cast<std::uint64_t>(shift), "road train: output shifted before its start");
            const std::uint64_t base = o + static_cast<std::uint64_t>(shift);
            const std::uint64_t ok = std::min<std::uint64_t>(base, out.size());
            const std::uint64_t ek = std::min<std::uint64_t>(base + (e - o), out.size());
            // A driver writes one value per new value into every non-empty
            // window.
            ensure(ek - ok == len || ek == ok, "road train: output has no room for the step");
            w.out[k] = OutWindow(out.data() + ok, ek - ok);
        }
        ensure(e - o == len, "road train: first output has no room for the step");
        a.out_pos = e;
    }

    std::vector<AssetType> assets_;
    std::array<std::uint8_t, LANES> order_{};
    std::array<Windows, LANES> windows_{};
    std::uint64_t position_ = 0;
    std::uint64_t run_length_ = 0;
};

}  // namespace kelvox::lanes::road_train
