/*
 * Keeps data private by setting the permissions before the content is written, and keeps the old
 * file intact by swapping in a finished temporary one. The text overload passes its UTF-8 bytes to
 * the one that writes.
 */
#include "services/OwnerOnlyFiles.h"

#include "core/base/DataFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq
{

juce::File ownerOnlyDataFolder()
{
    const auto folder = DataFolders::userDataFolder();
    // A folder that already exists is left in place, and the mode set next narrows it too.
    folder.createDirectory();
    ::chmod(folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}

bool replaceOwnerOnlyFile(const juce::File& target, const void* data, size_t size)
{
    target.getParentDirectory().createDirectory();
    // Lies beside the target, so the swap stays within one folder. Its destructor deletes the
    // temporary file if an early return or a failed write leaves it behind.
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    const auto path = temporary.getFile().getFullPathName();

    // Created with its final permissions: the content never sits in a file
    // that others may read, whatever the umask.
    const int fd = ::open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    bool written = ::fchmod(fd, 0600) == 0;
    auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; written && done < size;)
    {
        // write may take fewer bytes than asked, so the loop goes on from done. With size 0 it is
        // not entered and the target becomes an empty file.
        const auto n = ::write(fd, bytes + done, size - done);
        if (n <= 0)
            written = false;
        else
            done += (size_t)n;
    }
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    written = ::close(fd) == 0 && written;

    return written && temporary.overwriteTargetFileWithTemporary();
}

bool replaceOwnerOnlyFile(const juce::File& target, const juce::String& text)
{
    const auto bytes = text.toStdString();
    return replaceOwnerOnlyFile(target, bytes.data(), bytes.size());
}

} // namespace tq
