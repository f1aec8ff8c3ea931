/* zarv: Maidenhead locators, distances and bearings, contest points and
 * the sun's day, as the zarv command computes them.
 *
 * Every function but zarv_version and zarv_strerror returns 0 or one of
 * the ZARV_E codes below. No function keeps state between calls, none
 * allocates memory the caller must free, and all may be called from many
 * threads at once. Every number is, bit for bit, the one the command's
 * JSON answer gives for the same words.
 *
 * Angles are in degrees, longitudes east positive, latitudes north
 * positive; distances in kilometres.
 */
#ifndef ZARV_H
#define ZARV_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(ZARV_SHARED_BUILD)
#define ZARV_API __declspec(dllexport)
#elif defined(__GNUC__)
#define ZARV_API __attribute__((visibility("default")))
#else
#define ZARV_API
#endif

/* The errors. */
enum {
    ZARV_OK = 0,
    ZARV_EINVAL = 1,      /* an argument is null or out of its range */
    ZARV_ELOCATOR = 2,    /* a text that is no locator */
    ZARV_EPOSITION = 3,   /* a text that is no position */
    ZARV_ELATITUDE = 4,   /* a latitude out of -90 to 90, or not finite */
    ZARV_ELONGITUDE = 5,  /* a longitude out of -180 to 180, or not finite */
    ZARV_ESAME = 6,       /* no path: both ends are one place (kept: no
                             function of version 1 gives it, as one
                             locator twice has a path of 0 km) */
    ZARV_EDATE = 7        /* a date that is no day from 1901 to 2099 */
};

/* The version of the library, as "1.2.0": the command's. */
ZARV_API const char *zarv_version(void);

/* What an error code means, in English; never null. */
ZARV_API const char *zarv_strerror(int code);

/* The centre of a locator of 2 to 10 characters, in any case. */
ZARV_API int zarv_decode(const char *locator, double *latitude, double *longitude);

/* The area a locator names: its centre and its edges. The type is named
 * `struct zarv_area`, as the function that fills it has its name. */
struct zarv_area {
    double latitude, longitude; /* the centre */
    double south, north, west, east;
};

ZARV_API int zarv_area(const char *locator, struct zarv_area *out);

/* The locator of length `length` (2, 4, 6, 8 or 10) of the cell that
 * holds the position, by the exact value of the doubles given; `out`
 * holds length + 1 bytes. */
ZARV_API int zarv_encode(double latitude, double longitude, int length, char *out);

/* The locator of length `length` of a position written as text, in
 * every notation the command's --locate reads ("51.52 -0.125",
 * "51°31'15\" N 0°7'30\" W", ADIF's "N051 31.250 W000 07.500", ...),
 * decided on the exact decimal written. */
ZARV_API int zarv_locate(const char *position, int length, char *out);

/* The earth a path is measured on. */
typedef struct zarv_earth {
    int kind;         /* 0: zarv's sphere (40009 km round); 1: a sphere
                         of radius_km; 2: the WGS84 ellipsoid */
    double radius_km; /* of kind 1: from ZARV_SMALLEST_RADIUS_KM to
                         ZARV_LARGEST_RADIUS_KM, as --earth=RADIUS takes */
} zarv_earth;

#define ZARV_SMALLEST_RADIUS_KM 0.000001
#define ZARV_LARGEST_RADIUS_KM 100000.0

ZARV_API zarv_earth zarv_earth_default(void);
ZARV_API zarv_earth zarv_earth_sphere(double radius_km);
ZARV_API zarv_earth zarv_earth_wgs84(void);

/* The path between two locators: the short path's distance and the
 * bearings at each end, and the long path's. A `has_` flag is 0 where the
 * JSON answer has null (no one course between opposite centres, no long
 * path where the stations are too near or opposite). */
struct zarv_path {
    double distance_km, bearing_ab, bearing_ba;
    double long_path_distance_km, long_path_bearing_ab, long_path_bearing_ba;
    int has_bearings, has_long_path, has_long_path_bearings;
};

/* `earth` null: zarv's sphere. Two locators that are one (IO91WM and
 * io91wm) have a distance of 0 and no bearings. Gives ZARV_EINVAL for an
 * earth of no kind above or a radius out of range. The type is
 * `struct zarv_path`, as the function has its name. */
ZARV_API int zarv_path(const char *a, const char *b, const zarv_earth *earth,
                       struct zarv_path *out);

/* The rules of contest points. */
enum {
    ZARV_RULE_IARU = 0,      /* the kilometres truncated, plus 1 */
    ZARV_RULE_TRUNCATE = 1,  /* the kilometres truncated, at least 1 */
    ZARV_RULE_COMMENCED = 2, /* every commenced kilometre, at least 1 */
    ZARV_RULE_ROUND = 3      /* rounded, at least 1 */
};

/* The points of a contact between two locators, as --edi and --adif
 * --score count them: the distance between the centres of their squares
 * (4 characters) or subsquares (6; a longer locator counts by its first
 * 6) on the IARU sphere of 111.2 km a degree, its whole kilometres decided
 * exactly, scored by the rule, times the band multiplier (1 to
 * ZARV_MOST_MULTIPLIER); and that distance in km. A locator of 2
 * characters is ZARV_ELOCATOR. */
#define ZARV_MOST_MULTIPLIER 1000

ZARV_API int zarv_points(const char *a, const char *b, int rule, int multiplier,
                         long *points, double *km);

/* The sun's day at a locator's centre on a date (UTC), as --sun gives
 * it. Each event is in whole minutes from 00:00 UTC of the date, rounded
 * as the JSON answer writes its time (below 0 or from 1440 on: on the day
 * before or after), where its `has_` flag is 1, and 0 where not. The
 * highest altitude is in degrees, to a hundredth as the JSON answer has
 * it. A date not from 1901-01-01 to 2099-12-31 is ZARV_EDATE. */
typedef struct zarv_sun_day {
    const char *state; /* "normal", "polar_day", "polar_night",
                          "white_night", ... as the JSON answer names it;
                          a static text */
    int has_dawn, has_sunrise, has_sunset, has_dusk;
    double dawn, sunrise, noon, sunset, dusk;
    double max_altitude;
} zarv_sun_day;

ZARV_API int zarv_sun(const char *locator, int year, int month, int day, zarv_sun_day *out);

#ifdef __cplusplus
}
#endif

#endif
