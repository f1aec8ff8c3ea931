// Standard input on its way in: what is read and not yet taken, at the
// start of one block of memory that grows to hold the longest piece (a
// line, a record) that is taken whole.
#ifndef ZARV_CLI_RUN_INPUT_HPP
#define ZARV_CLI_RUN_INPUT_HPP

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace zarv {

// The block grows by realloc, which moves a large block by remapping its
// pages rather than copying them, so that a piece of L bytes costs L bytes
// once, not twice.
struct Input {
    char *data = nullptr;
    size_t size = 0, capacity = 0;
    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input() { std::free(data); }

    // Room for at least `more` bytes after the data.
    char *room(size_t more)
    {
        if (capacity - size < more) {
            const size_t wanted = std::max(capacity * 2, size + more);
            char *grown = static_cast<char *>(std::realloc(data, wanted));
            if (grown == nullptr)
                throw std::bad_alloc();
            data = grown;
            capacity = wanted;
        }
        return data + size;
    }
};

// Input is read in blocks of this size.
constexpr size_t read_size = 1 << 16;

}  // namespace zarv

#endif
