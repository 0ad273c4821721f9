// Where a path reaches by its shape: the local disk, a share on another machine or a device.
#include <gtest/gtest.h>
#include <string>

#include "base/path_shapes.h"

TEST(NativePathReach, TellsSharesAndDevicesFromLocalPaths)
{
    struct Case {
        std::u16string path;
        PathReach reach;
    } cases[] = {
        {u"C:\\memo\\表.stk", PathLocal},
        {u"c:/memo/ソ能.stk", PathLocal},
        {u"memo\\a.stk", PathLocal},                   // relative
        {u"", PathLocal},
        {u"C:\\memo\\COM10.stk", PathLocal},           // only one digit is a port
        {u"C:\\memo\\CONSOLE.stk", PathLocal},
        {u"C:\\NUL\\a.stk", PathLocal},                // a reserved name as a folder is not the device
        {u"C:\\memo\\COM0", PathLocal},
        {u"C:\\memo\\x.NUL", PathLocal},
        {u"C:\\memo\\😀𠮷é.stk", PathLocal},
        {u"\\\\?\\C:\\memo\\a.stk", PathLocal},        // the long form of a drive path
        {u"\\\\?\\c:\\", PathLocal},
        {u"\\\\nohost\\share\\x.stk", PathNetwork},
        {u"//nohost/share/x.stk", PathNetwork},
        {u"\\/nohost\\share", PathNetwork},
        {u"\\\\表\\共有\\x.stk", PathNetwork},
        {u"\\\\..\\x", PathNetwork},                   // a server's name, not the device space
        {u"\\\\?\\UNC\\nohost\\share\\x.stk", PathNetwork},
        {u"\\\\?\\unc\\nohost\\share", PathNetwork},
        {u"\\\\.\\pipe\\x", PathDevice},
        {u"//./COM1", PathDevice},
        {u"\\\\.", PathDevice},
        {u"\\\\?\\GLOBALROOT\\Device\\Null", PathDevice},
        {u"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\a.stk", PathDevice},
        {u"\\\\?\\UNCX\\host", PathDevice},
        {u"\\\\?\\C:", PathDevice},                    // no root: not an ordinary drive path
        {u"\\\\?\\", PathDevice},
        {u"\\??\\C:\\a.stk", PathDevice},
        {u"COM1", PathDevice},
        {u"C:\\memo\\com9.stk", PathDevice},           // any case, any extension
        {u"C:\\memo\\LPT1", PathDevice},
        {u"C:\\memo\\Lpt5.tar.gz", PathDevice},
        {u"C:\\memo\\nul", PathDevice},
        {u"C:\\memo\\NUL.", PathDevice},               // trailing dots and blanks are dropped
        {u"C:\\memo\\aux . ", PathDevice},
        {u"C:\\memo\\PRN .txt", PathDevice},
        {u"C:\\memo\\CON:stream", PathDevice},
        {u"C:CON", PathDevice},
        {u"D:/x/conin$", PathDevice},
        {u"D:\\x\\CONOUT$.log", PathDevice},
        {u"D:\\x\\COM\u00B9", PathDevice},             // the superscript ports Windows also takes
        {u"\\\\?\\C:\\memo\\NUL", PathDevice},
        {u"\\\\nohost\\share\\COM1", PathNetwork},     // the share is reached first
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(ReachOf(cases[i].path.c_str()), cases[i].reach);
    }
}
