#pragma once

#include <zip.h>

#include <memory>

namespace quor {

// A libzip archive, discarded unless closed and released.
struct ZipCloser
{
    void operator()(zip_t *archive) const
    {
        if (archive)
            zip_discard(archive);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

} // namespace quor
