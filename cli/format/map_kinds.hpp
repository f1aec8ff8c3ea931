// The kinds of feature a map draws, each of one geometry type (or none):
// every feature names its kind in its property `kind`, and --features
// chooses the kinds a map draws, so that a file of one kind is of one
// geometry type, as a shapefile must be.
#ifndef ZARV_CLI_FORMAT_MAP_KINDS_HPP
#define ZARV_CLI_FORMAT_MAP_KINDS_HPP

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "cli/answer/answer.hpp"
#include "cli/settings.hpp"

namespace zarv {

enum class MapKind {
    square,      // a Polygon: a locator's square
    centre,      // a Point: a locator's centre
    position,    // a Point: a position given (--locate)
    short_path,  // a MultiLineString: a short path, of a pair or a contact
    long_path,   // a MultiLineString: a long path, of a pair or a contact
    stations,    // a MultiPoint: both stations of a contact with no one path
    greyline,    // a MultiPoint: the two places of a shared greyline (--sun)
    error,       // no geometry: an answer that is an error
};

// The names of the kinds, in their order, as `kind` and --features write
// them.
inline constexpr std::string_view map_kind_names[] = {
    "square", "centre", "position", "short_path", "long_path", "stations", "greyline", "error",
};
static_assert(std::size(map_kind_names) == static_cast<size_t>(MapKind::error) + 1,
              "a name for every kind");

// The bit of Settings::features that stands for `kind`.
constexpr unsigned map_kind_bit(MapKind kind)
{
    return 1u << static_cast<unsigned>(kind);
}

// Whether a map of `settings` draws features of `kind`: those --features
// names (all, without it).
constexpr bool draws_kind(const Settings &settings, MapKind kind)
{
    return (settings.features & map_kind_bit(kind)) != 0;
}

// The kinds of feature a map of `answer` may draw, by their bits, where
// its answers are of `kind` (of any kind where null; the squares within a
// distance and a log are answers of one kind): an error in every one.
constexpr unsigned map_kinds_of(Answer answer, const Kind *kind = nullptr)
{
    const auto bits = [](std::initializer_list<MapKind> kinds) {
        unsigned b = map_kind_bit(MapKind::error);
        for (MapKind k : kinds)
            b |= map_kind_bit(k);
        return b;
    };
    const auto of = [kind](Kind k) { return kind == nullptr || *kind == k; };
    unsigned b = 0;
    switch (answer) {
    case Answer::place:
        if (of(Kind::coordinates))
            b |= bits({MapKind::square});
        if (of(Kind::pair))
            b |= bits({MapKind::square, MapKind::centre, MapKind::short_path,
                       MapKind::long_path});
        if (of(Kind::position))
            b |= bits({MapKind::position, MapKind::square});
        return b;
    case Answer::sun:
        if (of(Kind::coordinates))
            b |= bits({MapKind::centre});
        if (of(Kind::pair))
            b |= bits({MapKind::centre, MapKind::greyline});
        if (of(Kind::position))
            b |= bits({MapKind::position});
        return b;
    case Answer::squares:  // one kind of answer: the squares around a place
        return bits({MapKind::square, MapKind::centre, MapKind::position});
    case Answer::contact:
        return bits({MapKind::short_path, MapKind::long_path, MapKind::stations});
    case Answer::worked:  // no error: a square is drawn where a contact is
        return map_kind_bit(MapKind::square);
    case Answer::fields:
    case Answer::edi:  // no map
        break;
    }
    return 0;
}

}  // namespace zarv

#endif
