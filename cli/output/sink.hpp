// Standard output on its way out. An answer is appended to `text`; a batch
// run hands the text on in blocks as it fills, even between the pieces of
// one long answer, so that no answer is ever held whole. Otherwise the
// text is kept whole for the caller.
#ifndef ZARV_CLI_OUTPUT_SINK_HPP
#define ZARV_CLI_OUTPUT_SINK_HPP

#include <string>

namespace zarv {

struct Sink {
    // Output is handed on once it holds this much.
    static constexpr size_t block_size = 1 << 16;

    std::string &text;
    // Writes `text` and empties it; gives false when writing failed. Null:
    // the text is kept.
    bool (*flush)(void *context, std::string &text) = nullptr;
    void *context = nullptr;
    bool failed = false;  // a flush failed; what follows is dropped
    // Items written into the collection a format has open, which it
    // separates (a map's features); -1 while none is open.
    long items = -1;

    // Appends `size` bytes as they are, handed on in blocks, so that a
    // long stretch passed through (a log's) is never held whole.
    void pass(const char *bytes, size_t size)
    {
        while (size > 0) {
            const size_t piece = size < block_size ? size : block_size;
            text.append(bytes, piece);
            spill();
            bytes += piece;
            size -= piece;
        }
    }

    // Hands the text on once it holds a block.
    void spill()
    {
        if (text.size() >= block_size)
            drain();
    }

    // Hands on all of the text there is; false once writing has failed.
    bool drain()
    {
        if (flush == nullptr)
            return true;
        if (!failed && !text.empty())
            failed = !flush(context, text);
        if (failed)
            text.clear();
        return !failed;
    }
};

}  // namespace zarv

#endif
