/*
 * Encodes an image into a temporary file beside the target and swaps it in only once the whole
 * stream was written.
 */
#include "host/PngFile.h"

namespace tq::host
{

juce::Result writePngFile(const juce::Image& image, const juce::File& file)
{
    if (!file.getParentDirectory().isDirectory())
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": its folder does not exist");

    juce::TemporaryFile temporary(file);
    bool written = false;
    if (auto stream = temporary.getFile().createOutputStream())
    {
        written = juce::PNGImageFormat().writeImageToStream(image, *stream);
        // Buffered bytes go out here, so the status is read afterwards to catch a late write
        // error.
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (!written || !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}

} // namespace tq::host
