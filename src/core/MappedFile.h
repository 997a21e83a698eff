#pragma once

#include <QString>
#include <cstddef>

// A whole file's bytes for a parser that reads up to `padding` bytes past the end (zeros there), held only
// while the object lives. Where it is safe, the bytes are the system's cached pages of the file mapped
// straight in, with a read lease that makes anyone who would open the file for writing or truncate it wait
// until the object goes (a mapped file cut short under a reader would kill the process). Otherwise (no lease
// to be had: not the owner, the file open for writing elsewhere; a network or user-space file system, where a
// file can change without the lease knowing) the file is read into memory of its own.
class MappedFile
{
public:
    enum class Mode
    {
        any,      // mapped when safe, else read
        readOnly, // always read (tests compare both ways)
    };

    explicit MappedFile(const QString &path, size_t padding, Mode mode = Mode::any);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // False when the file could not be opened or read whole.
    bool ok() const { return m_data != nullptr; }
    bool mapped() const { return m_mapped; }
    const char *data() const { return m_data; }
    size_t size() const { return m_size; }
    // The size plus at least the padding.
    size_t capacity() const { return m_capacity; }

private:
    bool map(int fd, size_t padding);
    bool read(int fd, size_t padding);

    int m_fd = -1;
    bool m_leased = false;
    bool m_mapped = false;
    char *m_data = nullptr;
    void *m_region = nullptr; // what to unmap
    size_t m_regionSize = 0;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
