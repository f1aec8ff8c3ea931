/* libzarv from 16 threads at once, built with ThreadSanitizer: each
 * thread answers the same calls, of every function and every earth, over
 * and over; every round must give what its first gave, and that what one
 * thread gives once the others are done. The threads start together on a
 * library that has answered nothing, so that they race to build the table
 * WGS84's long path makes on first use. Plain C99, so that zarv.h is held
 * to C as well. A memcmp of the answers is fair: every struct is cleared
 * whole before it is filled. */
/* pthread_barrier_t is POSIX's, outside plain C99. */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "zarv.h"

#define THREADS 16
#define ROUNDS 40

static const char *const locators[] = {"IO91WM", "jo40hc", "PM95VQ", "AA00AA", "RR99XX",
                                       "JJ00",   "KP20LE", "QF56OD", "FN31pr44", "IO91WM54AT"};
#define LOCATORS (sizeof locators / sizeof locators[0])

/* Every answer of one round, compared as bytes. */
struct answers {
    struct zarv_path paths[3][LOCATORS][LOCATORS];
    struct zarv_area areas[LOCATORS];
    char located[LOCATORS][11];
    long points[LOCATORS][LOCATORS];
    double km[LOCATORS][LOCATORS];
    zarv_sun_day suns[LOCATORS];
    int failures;
};

static void answer(struct answers *out)
{
    const zarv_earth earths[3] = {zarv_earth_default(), zarv_earth_wgs84(),
                                  zarv_earth_sphere(6371.0)};
    size_t e, i, j;
    memset(out, 0, sizeof *out);
    for (i = 0; i < LOCATORS; ++i) {
        char position[64];
        double latitude = 0, longitude = 0;
        for (j = 0; j < LOCATORS; ++j) {
            for (e = 0; e < 3; ++e)
                out->failures += zarv_path(locators[i], locators[j], &earths[e],
                                           &out->paths[e][i][j]) != ZARV_OK;
            out->failures += zarv_points(locators[i], locators[j], (int)(i + j) % 4, 1 + (int)j,
                                         &out->points[i][j], &out->km[i][j]) != ZARV_OK;
        }
        out->failures += zarv_area(locators[i], &out->areas[i]) != ZARV_OK;
        out->failures += zarv_decode(locators[i], &latitude, &longitude) != ZARV_OK;
        snprintf(position, sizeof position, "%.17g %.17g", latitude, longitude);
        out->failures += zarv_locate(position, 10, out->located[i]) != ZARV_OK;
        out->failures += zarv_sun(locators[i], 2026, 6, 21, &out->suns[i]) != ZARV_OK;
        /* A refusal, which writes nothing. */
        out->failures += zarv_decode("SS00", &latitude, &longitude) != ZARV_ELOCATOR;
    }
}

static struct answers rounds[THREADS];
static int mismatches[THREADS];
static pthread_barrier_t start;

/* A thread's first round, on a library that has answered nothing yet, is
 * kept; every later one must be the same. */
static void *run(void *argument)
{
    const int t = *(const int *)argument;
    struct answers again;
    int round;
    pthread_barrier_wait(&start);
    answer(&rounds[t]);
    for (round = 1; round < ROUNDS; ++round) {
        answer(&again);
        mismatches[t] += memcmp(&again, &rounds[t], sizeof again) != 0;
    }
    return NULL;
}

int main(void)
{
    static struct answers alone;
    pthread_t threads[THREADS];
    int numbers[THREADS];
    int t, bad = 0;
    pthread_barrier_init(&start, NULL, THREADS);
    for (t = 0; t < THREADS; ++t) {
        numbers[t] = t;
        if (pthread_create(&threads[t], NULL, run, &numbers[t]) != 0) {
            fprintf(stderr, "no thread %d\n", t);
            return 1;
        }
    }
    for (t = 0; t < THREADS; ++t)
        pthread_join(threads[t], NULL);
    pthread_barrier_destroy(&start);
    /* And the same as one thread answers once the others are done. */
    answer(&alone);
    if (alone.failures != 0) {
        fprintf(stderr, "%d calls failed\n", alone.failures);
        return 1;
    }
    for (t = 0; t < THREADS; ++t)
        if (mismatches[t] != 0 || memcmp(&rounds[t], &alone, sizeof alone) != 0) {
            fprintf(stderr, "thread %d answered otherwise (%d rounds of %d)\n", t,
                    mismatches[t], ROUNDS);
            bad = 1;
        }
    if (!bad)
        printf("%d threads, %d rounds each: every answer the same\n", THREADS, ROUNDS);
    return bad;
}
