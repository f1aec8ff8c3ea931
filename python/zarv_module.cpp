// The Python module zarv: the C library's functions, each taking one value
// or an array-like (a list, a NumPy array, a pandas Series) and answering
// in kind. Arrays are read into plain C++ values while the GIL is held,
// answered on several threads without it, and handed back as NumPy arrays
// (or Series with the index of the Series given).
#include "lib/zarv.h"
#include "text/calendar.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace py = pybind11;

namespace {

// Turns Python arguments into rows of plain C++ values, runs the C API over them and builds Python
// objects from what comes back. An argument becomes a Column in column_of, rows_of settles one row
// count for the columns of a call, and texts_of, numbers_of or day_of copy the items out. For
// arrays, in_parallel drops the GIL and fills an output slot and an error code per row; slices
// share no slot, so they need no lock. Back under the GIL, a scalar call raises through refuse or
// returns a plain value, while an array call may raise through raise_first and is wrapped by
// in_kind. Whatever touches a Python object must stay outside the work given to in_parallel.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Rows fewer than this go on one thread: a thread costs more than they do.
constexpr std::size_t rows_per_thread = 4096;

// The processors this process may run on.
int default_jobs()
{
    // The affinity mask counts only the processors the process is allowed, which may be fewer than
    // the machine has. The call fails where the machine has more processors than a cpu_set_t can
    // name; the count of hardware threads serves then, and as that may be 0 for unknown, it is
    // raised to 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Reads a Python object, so it has to run before in_parallel releases the GIL; the callers do so
// by passing its result as an argument. A scalar call never comes here, so its `jobs` is not
// looked at.
int jobs_of(const py::object &jobs)
{
    if (jobs.is_none())
        return default_jobs();
    const int n = jobs.cast<int>();
    if (n < 1)
        throw py::value_error("jobs must be at least 1, or None for every processor");
    return n;
}

// Calls work(begin, end) over [0, n) in as many slices as there are jobs,
// without the GIL.
template <class Work>
void in_parallel(std::size_t n, int jobs, const Work &work)
{
    // Released for the whole function, the joins included, and taken again when it returns. `work`
    // may therefore use only C++ values and raw buffers fetched beforehand.
    py::gil_scoped_release release;
    // One slice for each full 4096 rows, at most `jobs` and at least one: 10000 rows with 8 jobs
    // give 10000 / 4096 = 2 slices. No rows at all still give one slice, which calls work(0, 0).
    const std::size_t slices =
        std::min<std::size_t>(static_cast<std::size_t>(jobs), std::max<std::size_t>(1, n / rows_per_thread));
    if (slices <= 1) {
        work(std::size_t{0}, n);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(slices - 1);
    // Rounded up so that the slices cover all rows: 12289 rows in 3 slices take steps of 4097, and
    // the last slice gets the 4095 that are left. The min with n below keeps a late slice from
    // running past the end.
    const std::size_t step = (n + slices - 1) / slices;
    for (std::size_t s = 1; s < slices; ++s) {
        const std::size_t begin = std::min(n, s * step), end = std::min(n, begin + step);
        // `work` is captured by reference, which holds because the threads are joined before this
        // function returns; begin and end are copied, as they change with each turn of the loop.
        threads.emplace_back([&work, begin, end] { work(begin, end); });
    }
    // The calling thread takes the first slice itself, which is why only slices - 1 threads are
    // started.
    work(std::size_t{0}, std::min(n, step));
    for (auto &t : threads)
        t.join();
}

// A pandas Series, whose index the answer keeps.
bool is_series(const py::handle &x)
{
    // Looks through the base classes by name, so a subclass of Series counts too and pandas need
    // not be imported to ask. The module is matched by its beginning, as the class lives in a
    // submodule such as pandas.core.series.
    const py::handle type = py::type::handle_of(x);
    for (const py::handle base : type.attr("__mro__")) {
        if (base.attr("__name__").cast<std::string>() == "Series" &&
            base.attr("__module__").cast<std::string>().rfind("pandas", 0) == 0)
            return true;
    }
    return false;
}

// One argument as the rows it gives: a scalar is one row repeated.
struct Column {
    // Tells one value from an array of one: both give a single row, but only the first is answered
    // with a plain value.
    bool scalar = true;
    py::list items;     // the elements of an array-like
    py::object original; // the argument as given
};

// Sorts an argument by the test given, as what counts as one value differs between texts, numbers
// and dates. What is neither scalar, list, Series nor NumPy array is run through list(), so a
// tuple or generator works and something that can't be iterated raises Python's own error.
Column column_of(const py::object &x, bool (*is_scalar)(const py::handle &))
{
    Column c;
    c.original = x;
    if (is_scalar(x))
        return c;
    c.scalar = false;
    if (py::isinstance<py::list>(x)) {
        // The caller's list itself with one more reference, not a copy.
        c.items = py::reinterpret_borrow<py::list>(x);
    } else if (is_series(x)) {
        // tolist turns NumPy's elements into Python objects, so the readers further on meet str,
        // float or None rather than raw array cells.
        c.items = x.attr("to_numpy")().attr("tolist")();
    } else if (py::isinstance<py::array>(x)) {
        // Flattened first, so a 2 by 3 array gives 6 rows and the answer is one-dimensional. An
        // array of no dimensions becomes one row here.
        c.items = x.attr("ravel")().attr("tolist")();
    } else {
        c.items = py::list(x);
    }
    return c;
}

// A str can be iterated, so without this test column_of would split "IO91WM" into six rows of one
// letter.
bool text_scalar(const py::handle &x)
{
    return py::isinstance<py::str>(x) || py::isinstance<py::bytes>(x);
}

bool number_scalar(const py::handle &x)
{
    return !py::isinstance<py::str>(x) && !py::hasattr(x, "__len__") && !py::hasattr(x, "__iter__");
}

// Whatever can't be iterated is one date, None and objects of the wrong type included; day_of
// marks those as no date rather than failing here.
bool date_scalar(const py::handle &x)
{
    return py::isinstance<py::str>(x) || !py::hasattr(x, "__iter__");
}

// The rows of the arguments together: every array-like as long as the
// others, each scalar repeated; `index` is that of the first Series.
struct Rows {
    std::size_t n = 1;
    bool scalar = true;
    py::object index = py::none();
};

// Arrays must agree exactly: an array of one element is not stretched to match one of three, only
// a true scalar is. With scalars alone the count stays 1 and `scalar` stays true.
Rows rows_of(std::initializer_list<const Column *> columns)
{
    Rows r;
    // Needed because n starts at 1: without it a first array of three rows would be refused as
    // differing from that 1.
    bool sized = false;
    for (const Column *c : columns) {
        if (c->scalar)
            continue;
        const std::size_t n = c->items.size();
        if (sized && n != r.n)
            throw py::value_error("the arrays given differ in length: " + std::to_string(r.n) +
                                  " and " + std::to_string(n));
        r.n = n;
        sized = true;
        r.scalar = false;
        if (r.index.is_none() && is_series(c->original))
            r.index = c->original.attr("index");
    }
    return r;
}

// A text as the C library reads it: a null byte within it, or what is not
// text, can be no locator or position, and is kept as a flag instead.
struct Text {
    // An own copy of the bytes, so that the threads can read it without the GIL and whatever
    // becomes of the Python object.
    std::string bytes;
    bool ok = false;
};

// Never raises for a bad element: it returns a Text whose `ok` is false, and the row then gets an
// error code like any other invalid one. An empty text is kept as ok and left to the C library to
// judge.
Text text_of(const py::handle &x)
{
    Text t;
    const char *data = nullptr;
    Py_ssize_t size = 0;
    if (PyUnicode_Check(x.ptr())) {
        data = PyUnicode_AsUTF8AndSize(x.ptr(), &size);
        if (data == nullptr) {
            // A str with a lone surrogate has no UTF-8 form and leaves a Python exception pending.
            // It must be cleared, or it would surface later in some unrelated call.
            PyErr_Clear();
            return t;
        }
    } else if (PyBytes_Check(x.ptr())) {
        data = PyBytes_AS_STRING(x.ptr());
        size = PyBytes_GET_SIZE(x.ptr());
    } else {
        return t;
    }
    t.bytes.assign(data, static_cast<std::size_t>(size));
    // The C library stops reading at a null byte, so "IO91" followed by a null and "WM" would be
    // answered as the valid IO91 if it were let through.
    t.ok = std::memchr(data, 0, static_cast<std::size_t>(size)) == nullptr;
    return t;
}

std::vector<Text> texts_of(const Column &c)
{
    std::vector<Text> texts;
    if (c.scalar) {
        texts.push_back(text_of(c.original));
        return texts;
    }
    texts.reserve(c.items.size());
    for (const py::handle item : c.items)
        texts.push_back(text_of(item));
    return texts;
}

// A single text serves each row. That covers a scalar beside an array as well as an array of one,
// since rows_of then gives one row. Null stands for a text that is not ok, and callers must turn
// it into an error code themselves. The pointer is good only as long as `texts` is.
const char *row_text(const std::vector<Text> &texts, std::size_t i)
{
    const Text &t = texts.size() == 1 ? texts[0] : texts[i];
    return t.ok ? t.bytes.c_str() : nullptr;
}

// Gives back the Python object of a row for an error message. The handle is borrowed, so the
// column must outlive it.
py::handle row_item(const Column &c, std::size_t i)
{
    return c.scalar ? c.original : c.items[i];
}

// Raises ValueError for a scalar call, whatever `errors` says. With `what` null the message starts
// with the library's text for the code, as in "invalid locator: 'XX'".
[[noreturn]] void refuse(int code, const py::handle &word, const char *what)
{
    if (code == ZARV_EINVAL && what != nullptr)
        throw py::value_error(std::string(what) + ": " + py::repr(word).cast<std::string>());
    throw py::value_error(std::string(zarv_strerror(code)) + ": " + py::repr(word).cast<std::string>());
}

// How an array answers an invalid element.
bool raises(const std::string &errors)
{
    // Called first in each function, so a misspelt `errors` is refused before any row is worked
    // on, even for a scalar, where the setting has no other effect.
    if (errors == "raise")
        return true;
    if (errors == "nan")
        return false;
    throw py::value_error("errors must be 'nan' or 'raise', not '" + errors + "'");
}

// The first failed row of an array, named, for errors="raise".
void raise_first(const std::vector<int> &codes, const Rows &rows,
                 std::initializer_list<const Column *> columns)
{
    // Runs after all rows are done, so the row named is the lowest failing one, whichever thread
    // came to it first.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == 0)
            continue;
        std::string words;
        for (const Column *c : columns)
            words += (words.empty() ? "" : ", ") + py::repr(row_item(*c, i)).cast<std::string>();
        // A Series names the row by its own label, other arrays by position from 0: a failure in
        // the third row of a plain list reads "in row 2".
        py::object label = rows.index.is_none() ? py::int_(i) : rows.index.attr("__getitem__")(i);
        throw py::value_error(std::string(zarv_strerror(codes[i])) + " in row " +
                              py::repr(label).cast<std::string>() + ": " + words);
    }
}

// An answer's array as the arguments came: a Series with their index, or
// the NumPy array.
py::object in_kind(const py::object &array, const Rows &rows, const char *name)
{
    // Pandas is imported only past this point, where a Series was given, so the module works
    // without it. The index fits the array because rows_of has made the columns equal in length.
    if (rows.index.is_none())
        return array;
    return py::module_::import("pandas").attr("Series")(array, py::arg("index") = rows.index,
                                                        py::arg("name") = name);
}

// Locators and positions written back: up to 10 characters and the null.
using LocatorText = std::array<char, 11>;

// Builds an array of Python objects, so it needs the GIL. A row with a code other than 0 becomes
// None and its text is not read.
py::object texts_array(const std::vector<LocatorText> &out, const std::vector<int> &codes)
{
    py::array result(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(out.size())});
    auto *cells = static_cast<PyObject **>(result.mutable_data());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The array owns one reference to each of its cells, so None has to be counted up like a
        // new string.
        PyObject *item = codes[i] == 0 ? PyUnicode_FromString(out[i].data()) : (Py_INCREF(Py_None), Py_None);
        if (item == nullptr)
            throw py::error_already_set();
        // Lets go of what the new array held in the cell, which may be a null pointer; hence the X
        // form.
        Py_XDECREF(cells[i]);
        cells[i] = item;
    }
    return std::move(result);
}

int length_of(int length)
{
    // Checked before any row, so a wrong length raises once instead of failing each row, and
    // length + 1 bytes always fit the 11 of a LocatorText.
    if (length != 2 && length != 4 && length != 6 && length != 8 && length != 10)
        throw py::value_error("length must be 2, 4, 6, 8 or 10, not " + std::to_string(length));
    return length;
}

// ---- decode

py::object decode(const py::object &locator, const std::string &errors, const py::object &jobs)
{
    const bool raise = raises(errors);
    const Column c = column_of(locator, text_scalar);
    const Rows rows = rows_of({&c});
    const std::vector<Text> texts = texts_of(c);
    if (rows.scalar) {
        double lat = 0, lon = 0;
        const char *t = row_text(texts, 0);
        // A text that could not be read never reaches the library: a null there would give
        // ZARV_EINVAL and the wrong message.
        const int code = t ? zarv_decode(t, &lat, &lon) : ZARV_ELOCATOR;
        if (code != 0)
            refuse(code, locator, nullptr);
        return py::make_tuple(lat, lon);
    }
    py::array_t<double> lat(static_cast<py::ssize_t>(rows.n)), lon(static_cast<py::ssize_t>(rows.n));
    // The raw pointers are fetched while the GIL is held; the threads write through them without
    // touching the array objects.
    double *la = lat.mutable_data(), *lo = lon.mutable_data();
    std::vector<int> codes(rows.n);
    in_parallel(rows.n, jobs_of(jobs), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const char *t = row_text(texts, i);
            codes[i] = t ? zarv_decode(t, &la[i], &lo[i]) : ZARV_ELOCATOR;
            // On failure zarv_decode leaves its outputs unwritten, and a new NumPy array is not
            // cleared, so without this the row would show whatever was in memory.
            if (codes[i] != 0)
                la[i] = lo[i] = nan;
        }
    });
    if (raise)
        raise_first(codes, rows, {&c});
    return py::make_tuple(in_kind(lat, rows, "latitude"), in_kind(lon, rows, "longitude"));
}

// ---- encode

std::vector<double> numbers_of(const Column &c)
{
    if (c.scalar)
        return {c.original.cast<double>()};
    std::vector<double> v;
    v.reserve(c.items.size());
    for (const py::handle item : c.items)
        v.push_back(item.is_none() ? nan : item.cast<double>());
    return v;
}

py::object encode(const py::object &latitude, const py::object &longitude, int length,
                  const std::string &errors, const py::object &jobs)
{
    const bool raise = raises(errors);
    length_of(length);
    const Column a = column_of(latitude, number_scalar), b = column_of(longitude, number_scalar);
    const Rows rows = rows_of({&a, &b});
    const std::vector<double> lat = numbers_of(a), lon = numbers_of(b);
    std::vector<LocatorText> out(rows.n);
    std::vector<int> codes(rows.n);
    // A scalar call runs the same work as one row on this thread, and its `jobs` is left unread.
    in_parallel(rows.n, rows.scalar ? 1 : jobs_of(jobs), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            codes[i] = zarv_encode(lat.size() == 1 ? lat[0] : lat[i], lon.size() == 1 ? lon[0] : lon[i],
                                   length, out[i].data());
    });
    if (rows.scalar) {
        // The code tells which of the two numbers was wrong, so encode(95, 0) names 95 as an
        // invalid latitude.
        if (codes[0] != 0)
            refuse(codes[0], codes[0] == ZARV_ELONGITUDE ? longitude : latitude, nullptr);
        return py::str(out[0].data());
    }
    if (raise)
        raise_first(codes, rows, {&a, &b});
    return in_kind(texts_array(out, codes), rows, "locator");
}

// ---- locate

py::object locate(const py::object &position, int length, const std::string &errors,
                  const py::object &jobs)
{
    const bool raise = raises(errors);
    length_of(length);
    const Column c = column_of(position, text_scalar);
    const Rows rows = rows_of({&c});
    const std::vector<Text> texts = texts_of(c);
    std::vector<LocatorText> out(rows.n);
    std::vector<int> codes(rows.n);
    in_parallel(rows.n, rows.scalar ? 1 : jobs_of(jobs), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const char *t = row_text(texts, i);
            // Unreadable text counts as no position here, where decode calls it no locator, so
            // that the message fits the argument.
            codes[i] = t ? zarv_locate(t, length, out[i].data()) : ZARV_EPOSITION;
        }
    });
    if (rows.scalar) {
        if (codes[0] != 0)
            refuse(codes[0], position, nullptr);
        return py::str(out[0].data());
    }
    if (raise)
        raise_first(codes, rows, {&c});
    return in_kind(texts_array(out, codes), rows, "locator");
}

// ---- path and distance

zarv_earth earth_of(const py::object &earth)
{
    if (py::isinstance<py::str>(earth)) {
        std::string name = earth.cast<std::string>();
        std::string lower = name;
        // Taken as unsigned char because tolower is undefined for negative values, which the bytes
        // of a non-ASCII text can be where char is signed.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (lower == "sphere")
            return zarv_earth_default();
        if (lower == "wgs84")
            return zarv_earth_wgs84();
        // A radius written as --earth takes it: a plain decimal.
        const bool plain = !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos &&
                           std::count(name.begin(), name.end(), '.') <= 1 && name != ".";
        // Only digits and one point get this far, so strtod never sees the forms it would also
        // accept, such as "1e3", "inf" or "0x10". The number then goes through the range test
        // below like any other: "6371" is the same as 6371.0.
        if (plain)
            return earth_of(py::float_(std::strtod(name.c_str(), nullptr)));
        throw py::value_error("earth must be 'sphere', 'wgs84' or a radius in km, not " +
                              py::repr(earth).cast<std::string>());
    }
    // In Python a bool is an int, so True would otherwise pass as a radius of 1 km. Types with
    // __float__, such as NumPy's scalars, are accepted.
    if (py::isinstance<py::bool_>(earth) || !(py::isinstance<py::float_>(earth) || py::isinstance<py::int_>(earth) ||
                                              py::hasattr(earth, "__float__")))
        throw py::type_error("earth must be 'sphere', 'wgs84' or a radius in km, not " +
                             py::repr(earth).cast<std::string>());
    const double radius = earth.cast<double>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. As the
    // earth is settled here, the only fault left for zarv_path to find in a row is a locator.
    if (!(radius >= ZARV_SMALLEST_RADIUS_KM && radius <= ZARV_LARGEST_RADIUS_KM))
        throw py::value_error("a radius in km from 0.000001 to 100000, not " + py::repr(earth).cast<std::string>());
    return zarv_earth_sphere(radius);
}

// The order is shared with the slots of path_numbers, and the distance must stay first:
// distance_only keeps the first slot alone.
const char *const path_keys[] = {"distance_km",           "bearing_ab",           "bearing_ba",
                                 "long_path_distance_km", "long_path_bearing_ab", "long_path_bearing_ba"};

// The six numbers of a path as the JSON answer has them, NaN for its null.
void path_numbers(const struct zarv_path &p, double *v[6], std::size_t i)
{
    // Writes all six slots at row i, so each of the six pointers must lead to room for the row.
    // The flags decide rather than the values, since zarv_path leaves a 0 where it has no answer:
    // one locator given twice has a distance of 0 and NaN bearings.
    v[0][i] = p.distance_km;
    v[1][i] = p.has_bearings ? p.bearing_ab : nan;
    v[2][i] = p.has_bearings ? p.bearing_ba : nan;
    v[3][i] = p.has_long_path ? p.long_path_distance_km : nan;
    v[4][i] = p.has_long_path_bearings ? p.long_path_bearing_ab : nan;
    v[5][i] = p.has_long_path_bearings ? p.long_path_bearing_ba : nan;
}

py::object path_of(const py::object &a, const py::object &b, const py::object &earth_arg,
                    const std::string &errors, const py::object &jobs, bool distance_only)
{
    const bool raise = raises(errors);
    const zarv_earth earth = earth_of(earth_arg);
    const Column ca = column_of(a, text_scalar), cb = column_of(b, text_scalar);
    const Rows rows = rows_of({&ca, &cb});
    const std::vector<Text> ta = texts_of(ca), tb = texts_of(cb);
    const std::size_t keys = distance_only ? 1 : 6;
    if (rows.scalar) {
        // The word struct is needed: zarv_path is also the name of a function, which hides the
        // type.
        struct zarv_path p{};
        const char *x = row_text(ta, 0), *y = row_text(tb, 0);
        int code = x ? 0 : ZARV_ELOCATOR;
        if (code == 0)
            code = y ? zarv_path(x, y, &earth, &p) : ZARV_ELOCATOR;
        if (code != 0) {
            double lat, lon;
            // ZARV_ELOCATOR does not say which end was wrong, so `a` is decoded again: if it is a
            // good locator, the fault lies with `b`.
            refuse(code, (x && zarv_decode(x, &lat, &lon) == 0) ? b : a, nullptr);
        }
        double values[6];
        double *v[6] = {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]};
        path_numbers(p, v, 0);
        if (distance_only)
            return py::float_(values[0]);
        py::dict d;
        for (std::size_t k = 0; k < keys; ++k)
            d[path_keys[k]] = values[k];
        return std::move(d);
    }
    std::vector<py::array_t<double>> arrays;
    double *v[6];
    // Scratch room for the five numbers that distance does not return but path_numbers still
    // writes. For 1000 rows it holds 5000 doubles.
    std::vector<double> unused(distance_only ? rows.n * 5 : 0);
    for (std::size_t k = 0; k < 6; ++k) {
        if (k < keys) {
            arrays.emplace_back(static_cast<py::ssize_t>(rows.n));
            // Stays valid while `arrays` grows: moving an array object moves the reference to the
            // buffer, not the buffer.
            v[k] = arrays.back().mutable_data();
        } else {
            // Slot 1 starts at the beginning of the scratch room and slot 5 at 4 * rows.n, so no
            // two slots overlap.
            v[k] = unused.data() + (k - 1) * rows.n;
        }
    }
    std::vector<int> codes(rows.n);
    in_parallel(rows.n, jobs_of(jobs), [&](std::size_t begin, std::size_t end) {
        // One per slice, so that threads do not write to the same struct. It can be reused from
        // row to row because it is read only after a call that succeeded, which fills it afresh.
        struct zarv_path p{};
        for (std::size_t i = begin; i < end; ++i) {
            const char *x = row_text(ta, i), *y = row_text(tb, i);
            codes[i] = x && y ? zarv_path(x, y, &earth, &p) : ZARV_ELOCATOR;
            if (codes[i] == 0) {
                path_numbers(p, v, i);
            } else {
                for (std::size_t k = 0; k < 6; ++k)
                    v[k][i] = nan;
            }
        }
    });
    if (raise)
        raise_first(codes, rows, {&ca, &cb});
    if (distance_only)
        return in_kind(arrays[0], rows, "distance_km");
    py::dict d;
    for (std::size_t k = 0; k < keys; ++k)
        d[path_keys[k]] = in_kind(arrays[k], rows, path_keys[k]);
    return std::move(d);
}

// ---- points

int rule_of(const std::string &rule)
{
    std::string lower = rule;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (lower == "iaru")
        return ZARV_RULE_IARU;
    if (lower == "truncate")
        return ZARV_RULE_TRUNCATE;
    if (lower == "commenced")
        return ZARV_RULE_COMMENCED;
    if (lower == "round")
        return ZARV_RULE_ROUND;
    throw py::value_error("rule must be 'iaru', 'truncate', 'commenced' or 'round', not '" + rule + "'");
}

py::object points(const py::object &a, const py::object &b, const std::string &rule_name, int multiplier,
                  const std::string &errors, const py::object &jobs)
{
    const bool raise = raises(errors);
    const int rule = rule_of(rule_name);
    // The same bound as ZARV_MOST_MULTIPLIER and to be changed with it. Tested here, a bad
    // multiplier raises once with its value instead of giving each row ZARV_EINVAL.
    if (multiplier < 1 || multiplier > 1000)
        throw py::value_error("multiplier must be from 1 to 1000, not " + std::to_string(multiplier));
    const Column ca = column_of(a, text_scalar), cb = column_of(b, text_scalar);
    const Rows rows = rows_of({&ca, &cb});
    const std::vector<Text> ta = texts_of(ca), tb = texts_of(cb);
    if (rows.scalar) {
        long p = 0;
        double km = 0;
        const char *x = row_text(ta, 0), *y = row_text(tb, 0);
        int code = x ? 0 : ZARV_ELOCATOR;
        if (code == 0)
            code = y ? zarv_points(x, y, rule, multiplier, &p, &km) : ZARV_ELOCATOR;
        if (code != 0) {
            double lat, lon;
            refuse(code, (x && zarv_decode(x, &lat, &lon) == 0) ? b : a, nullptr);
        }
        return py::int_(p);
    }
    // Points as doubles, which hold every count exactly, so that a row
    // that has none can be NaN.
    py::array_t<double> out(static_cast<py::ssize_t>(rows.n));
    double *o = out.mutable_data();
    std::vector<int> codes(rows.n);
    in_parallel(rows.n, jobs_of(jobs), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            long p = 0;
            // Not returned, but zarv_points refuses a null pointer for it.
            double km = 0;
            const char *x = row_text(ta, i), *y = row_text(tb, i);
            codes[i] = x && y ? zarv_points(x, y, rule, multiplier, &p, &km) : ZARV_ELOCATOR;
            o[i] = codes[i] == 0 ? static_cast<double>(p) : nan;
        }
    });
    if (raise)
        raise_first(codes, rows, {&ca, &cb});
    return in_kind(out, rows, "points");
}

// ---- sun

struct Day {
    int year = 0, month = 0, day = 0;
    // False where the object was no date in form; sun_row turns that into ZARV_EDATE.
    bool ok = false;
};

// Checks the form only. A text like "2026-02-30" passes as ok and is refused by zarv_sun, which
// knows the calendar.
Day day_of(const py::handle &x)
{
    Day d;
    if (py::isinstance<py::str>(x)) {
        const std::string s = x.cast<std::string>();
        if (s.size() != 10 || s[4] != '-' || s[7] != '-')
            return d;
        // The eight places that must be digits, leaving out the hyphens at 4 and 7. Tested before
        // stoi, which would throw on letters and accept a sign or leading blanks.
        for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
            if (s[i] < '0' || s[i] > '9')
                return d;
        d.year = std::stoi(s.substr(0, 4));
        d.month = std::stoi(s.substr(5, 2));
        d.day = std::stoi(s.substr(8, 2));
        d.ok = true;
    } else if (py::hasattr(x, "year") && py::hasattr(x, "month") && py::hasattr(x, "day")) {
        // An object may have the attributes but no whole numbers in them, as pandas' NaT, whose
        // year is NaN. `ok` is set last, so a cast that fails halfway leaves the day invalid.
        try {
            d.year = x.attr("year").cast<int>();
            d.month = x.attr("month").cast<int>();
            d.day = x.attr("day").cast<int>();
            d.ok = true;
        } catch (const py::cast_error &) {
        }
    }
    return d;
}

// "2026-12-22T07:58Z": `minutes` from 00:00 UTC of the day, to the
// nearest minute, as the JSON answer writes it (by the command's own
// calendar).
using TimeText = std::array<char, zarv::iso_time_room>;

void put_time(TimeText &text, const Day &date, double minutes)
{
    // The minutes may lie below 0 or from 1440 on, for an event on the day before or after, so the
    // date and the minutes go to day_minute together rather than being written separately.
    zarv::Date day;
    day.year = date.year;
    day.month = date.month;
    day.day = date.day;
    char iso[zarv::iso_time_room];
    zarv::put_iso_minute(iso, zarv::day_minute(day, minutes));
    std::memcpy(text.data(), iso, sizeof iso);
}

// A sun's day written out: its state and five times, each empty where it
// has none.
struct SunRow {
    // May be kept after the call and read by another thread, as zarv_sun gives a static text.
    const char *state = nullptr;
    TimeText times[5]{};
    double max_altitude = nan;
};

int sun_row(const char *locator, const Day &date, SunRow &row)
{
    // The locator is judged before the date, so a row with both wrong reports the locator.
    if (locator == nullptr)
        return ZARV_ELOCATOR;
    if (!date.ok)
        return ZARV_EDATE;
    zarv_sun_day s{};
    const int code = zarv_sun(locator, date.year, date.month, date.day, &s);
    if (code != 0)
        return code;
    row.state = s.state;
    // Noon has no flag in zarv_sun_day and is always written. The order here, in `at` and in
    // sun_times must be the same, as all three are read by the same index.
    const int has[5] = {s.has_dawn, s.has_sunrise, 1, s.has_sunset, s.has_dusk};
    const double at[5] = {s.dawn, s.sunrise, s.noon, s.sunset, s.dusk};
    for (int k = 0; k < 5; ++k) {
        if (has[k])
            put_time(row.times[k], date, at[k]);
        else
            row.times[k][0] = '\0';
    }
    // To a hundredth of a degree, never -0, as the JSON answer has it.
    const double altitude = std::round(s.max_altitude * 100) / 100;
    // An altitude of -0.004 becomes -0.4, rounds to -0 and stays -0 after the division; since -0
    // equals 0, the comparison swaps in a plain 0.
    row.max_altitude = altitude == 0 ? 0 : altitude;
    return 0;
}

const char *const sun_times[] = {"dawn", "sunrise", "noon", "sunset", "dusk"};

// An empty text is the mark sun_row leaves for an event that does not happen, so it becomes None
// rather than "".
py::object text_or_none(const char *text)
{
    if (text == nullptr || text[0] == '\0')
        return py::none();
    return py::str(text);
}

py::object sun(const py::object &locator, const py::object &date, const std::string &errors,
               const py::object &jobs)
{
    const bool raise = raises(errors);
    const Column c = column_of(locator, text_scalar), cd = column_of(date, date_scalar);
    const Rows rows = rows_of({&c, &cd});
    const std::vector<Text> texts = texts_of(c);
    std::vector<Day> days;
    // Dates are read here, under the GIL, since day_of asks Python objects for their attributes;
    // the threads see only plain Day values.
    if (cd.scalar) {
        days.push_back(day_of(date));
    } else {
        days.reserve(cd.items.size());
        for (const py::handle item : cd.items)
            days.push_back(day_of(item));
    }
    std::vector<SunRow> out(rows.n);
    std::vector<int> codes(rows.n);
    in_parallel(rows.n, rows.scalar ? 1 : jobs_of(jobs), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            codes[i] = sun_row(row_text(texts, i), days.size() == 1 ? days[0] : days[i], out[i]);
    });
    if (rows.scalar) {
        if (codes[0] != 0)
            refuse(codes[0], codes[0] == ZARV_EDATE ? date : locator, nullptr);
        py::dict d;
        d["state"] = py::str(out[0].state);
        for (int k = 0; k < 5; ++k)
            d[sun_times[k]] = text_or_none(out[0].times[k].data());
        d["max_altitude"] = out[0].max_altitude;
        return std::move(d);
    }
    if (raise)
        raise_first(codes, rows, {&c, &cd});
    const auto n = static_cast<py::ssize_t>(rows.n);
    py::array state(py::dtype("O"), std::vector<py::ssize_t>{n});
    std::vector<py::array> times;
    for (int k = 0; k < 5; ++k)
        times.emplace_back(py::dtype("O"), std::vector<py::ssize_t>{n});
    py::array_t<double> altitude(n);
    double *alt = altitude.mutable_data();
    // Filling the object arrays creates Python strings, so this loop runs on one thread after the
    // parallel part is over.
    for (std::size_t i = 0; i < rows.n; ++i) {
        const bool ok = codes[i] == 0;
        const auto at = static_cast<py::ssize_t>(i);
        state[py::int_(at)] = ok ? text_or_none(out[i].state) : py::none();
        for (int k = 0; k < 5; ++k)
            times[static_cast<std::size_t>(k)][py::int_(at)] =
                ok ? text_or_none(out[i].times[k].data()) : py::none();
        alt[i] = ok ? out[i].max_altitude : nan;
    }
    py::dict d;
    d["state"] = in_kind(state, rows, "state");
    for (std::size_t k = 0; k < 5; ++k)
        d[sun_times[k]] = in_kind(times[k], rows, sun_times[k]);
    d["max_altitude"] = in_kind(altitude, rows, "max_altitude");
    return std::move(d);
}

} // namespace

// Each function takes `errors` and `jobs` by keyword only, so arguments can be added or reordered
// there without breaking positional calls. The py::value_error thrown by the functions reaches
// Python as ValueError.
PYBIND11_MODULE(zarv, m)
{
    m.doc() = R"(Maidenhead locators, distances and bearings, contest points and the
sun's day, as the zarv command computes them, bit for bit.

Every function takes one value or an array-like (a list, a NumPy array, a
pandas Series) and answers in kind: a number, text or dict for one value;
NumPy arrays (or Series with the index of the Series given) for arrays,
with a scalar argument repeated along the other's rows. An invalid value
raises ValueError naming it; in an array its row is NaN (or None), or
with errors="raise" the first such row raises ValueError. Arrays are
answered without the GIL on `jobs` threads (None: every processor this
process may use).

Angles are in degrees, longitudes east positive; distances in km.)";
    m.attr("__version__") = zarv_version();

    m.def("decode", &decode, py::arg("locator"), py::kw_only(), py::arg("errors") = "nan",
          py::arg("jobs") = py::none(),
          R"(The centre of a locator of 2 to 10 characters, in any case.

decode("IO91WM") -> (51.520833333333336, -0.125)
For an array-like: a tuple of two float arrays (latitudes, longitudes),
NaN where an element is no locator.)");

    m.def("encode", &encode, py::arg("latitude"), py::arg("longitude"), py::arg("length") = 6,
          py::kw_only(), py::arg("errors") = "nan", py::arg("jobs") = py::none(),
          R"(The locator of `length` characters (2, 4, 6, 8 or 10) of the cell that
holds a position, by the exact value of the floats given.

encode(51.52, -0.125) -> "IO91WM"
For array-likes: an object array of str, None where the position is out
of range (latitude -90 to 90, longitude -180 to 180) or not finite.)");

    m.def("locate", &locate, py::arg("position"), py::arg("length") = 6, py::kw_only(),
          py::arg("errors") = "nan", py::arg("jobs") = py::none(),
          R"(The locator of `length` characters of a position written as text, in
every notation the command's --locate reads ("51.52 -0.125",
"51.52N 0.125W", "N051 31.250 W000 07.500", ...), decided on the exact
decimal written.

locate("51.52 -0.125") -> "IO91WM"
For an array-like: an object array of str, None where the text is no
position.)");

    // path and distance share path_of; the lambdas only fix its last argument, which is not
    // offered to Python.
    m.def(
        "path",
        [](const py::object &a, const py::object &b, const py::object &earth, const std::string &errors,
           const py::object &jobs) { return path_of(a, b, earth, errors, jobs, false); },
        py::arg("a"), py::arg("b"), py::arg("earth") = "sphere", py::kw_only(), py::arg("errors") = "nan",
        py::arg("jobs") = py::none(),
        R"(The short and the long path from locator a to locator b.

earth: "sphere" (zarv's, 40009 km round), "wgs84" (the ellipsoid), or a
sphere's radius in km (0.000001 to 100000), as the command's --earth.

Returns a dict with the keys of the command's JSON answer: distance_km,
bearing_ab, bearing_ba, long_path_distance_km, long_path_bearing_ab,
long_path_bearing_ba; NaN where the JSON answer has null (no bearing for
one place twice or opposite centres, no long path where it has none).
For array-likes each value is a float array (a Series for a Series).

path("IO91WM", "JO40HC")["distance_km"] -> 633.8659514499777)");

    m.def(
        "distance",
        [](const py::object &a, const py::object &b, const py::object &earth, const std::string &errors,
           const py::object &jobs) { return path_of(a, b, earth, errors, jobs, true); },
        py::arg("a"), py::arg("b"), py::arg("earth") = "sphere", py::kw_only(), py::arg("errors") = "nan",
        py::arg("jobs") = py::none(),
        R"(The short path's distance in km from locator a to locator b, as
path(a, b, earth)["distance_km"]: a float, or a float array.)");

    m.def("points", &points, py::arg("a"), py::arg("b"), py::arg("rule") = "iaru", py::arg("multiplier") = 1,
          py::kw_only(), py::arg("errors") = "nan", py::arg("jobs") = py::none(),
          R"(The contest points of a contact between two locators (4 or 6
characters count: the first 6), on the IARU sphere of 111.2 km a degree,
times the band multiplier (1 to 1000).

rule: "iaru" (the km truncated, plus 1), "truncate" (at least 1),
"commenced" (every commenced km, at least 1) or "round" (at least 1).
An int for one pair; for array-likes a float array (which holds every
count exactly), NaN where a locator is invalid.)");

    m.def("sun", &sun, py::arg("locator"), py::arg("date"), py::kw_only(), py::arg("errors") = "nan",
          py::arg("jobs") = py::none(),
          R"(The sun's day at a locator's centre on a date (a datetime.date or
"YYYY-MM-DD", 1901 to 2099), in UTC.

Returns a dict with the keys of the command's JSON answer: state
("normal", "polar_day", "polar_night", "white_night", ...), dawn,
sunrise, noon, sunset, dusk (ISO texts such as "2026-12-22T07:58Z", None
where the event does not happen) and max_altitude (degrees, to a
hundredth). For array-likes each value is an array.)");
}
