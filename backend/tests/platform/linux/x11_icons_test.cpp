/*
 * Reads program icons through the binding's Win32-style icon calls on a live X desktop and checks
 * their size, pixel bytes and row order. An icon comes either from a running program's
 * _NET_WM_ICON or, for a program without windows, from a PNG in an icon theme found through
 * XDG_DATA_DIRS. read_icon walks the whole chain from file to icon, icon to bitmaps and bitmaps to
 * bits, and gives back every handle it takes. That is why the first test can demand that no handle
 * stays live afterwards.
 */
#include "platform/linux/x11_icons.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/linux_desktop.h"
#include "platform/linux/x11_test_desktop.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

using testing::X11TestDesktop;

// A bitmap's size and its bits at four bytes per pixel, rows top first as read_icon asks for them.
struct Pixels {
    BitmapSize size;
    std::vector<std::byte> bytes;
};

class X11IconsTest : public ::testing::Test {
protected:
    // The whole GDI road the icon rules take, releasing everything on the way.
    std::optional<Pixels> read_icon(const std::string& path) {
        auto& icons = binding->icons();
        const auto file = icons.sh_get_file_info_icon(path, kShgfiIcon);
        // A zero result means no icon was found, and the caller sees nullopt.
        if (file.result == 0) return std::nullopt;
        const auto info = icons.get_icon_info(file.icon);
        EXPECT_TRUE(info);
        Pixels pixels;
        pixels.size = icons.get_object_bitmap(info->color);
        // Four bytes a pixel, so a 32 x 32 icon needs 4096 bytes.
        pixels.bytes.resize(std::size_t(pixels.size.width) * pixels.size.height * 4);
        BitmapInfoHeader header;
        header.width = pixels.size.width;
        // A negative height asks for top-down rows, the picture's first row first, as in a Windows
        // DIB header.
        header.height = -pixels.size.height;
        const auto dc = icons.get_dc(0);
        // The call returns the count of scan lines copied, which must be the whole height.
        EXPECT_EQ(icons.get_di_bits(dc, info->color, 0, static_cast<std::uint32_t>(pixels.size.height),
                                    pixels.bytes, header),
                  pixels.size.height);
        // Every handle taken above is given back here: the device context, both bitmaps and the
        // icon.
        EXPECT_EQ(icons.release_dc(0, dc), 1);
        EXPECT_TRUE(icons.delete_object(info->color));
        EXPECT_TRUE(icons.delete_object(info->mask));
        EXPECT_TRUE(icons.destroy_icon(file.icon));
        return pixels;
    }

    X11TestDesktop desktop;
    // Members are built in declaration order, so the desktop and its display exist before open is
    // called; each test gets its own server.
    std::unique_ptr<LinuxDesktop> binding = LinuxDesktop::open(desktop.display_name()).value();
};

TEST_F(X11IconsTest, TheLargeWindowIconOfARunningProgram) {
    // The client offers three sizes, and the binding must pick the 32 x 32 one, every pixel the
    // ARGB value 8000ff20.
    desktop.start_client(
        {"--icon", "16x16:ffff0000", "--icon", "32x32:8000ff20", "--icon", "48x48:ff0000ff"});
    const auto pixels = read_icon(std::filesystem::canonical(NIVOLET_TEST_XCLIENT).string());
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->size.width, 32);
    EXPECT_EQ(pixels->size.height, 32);
    // ARGB 8000ff20 stored blue, green, red, alpha gives 0x20, 0xFF, 0x00, 0x80.
    const std::vector<std::byte> pixel{std::byte{0x20}, std::byte{0xFF}, std::byte{0x00}, std::byte{0x80}};
    for (std::size_t i = 0; i < pixels->bytes.size(); i += 4) {
        ASSERT_TRUE(
            std::equal(pixel.begin(), pixel.end(), pixels->bytes.begin() + static_cast<std::ptrdiff_t>(i)));
    }
    // read_icon released every handle it took, so the binding counts none alive.
    EXPECT_EQ(binding->icons().live_handles(), 0u);
}

TEST_F(X11IconsTest, BottomUpRowsReadFromTheLastRowFirst) {
    // A window icon of two rows: red on top, blue below.
    const xcb_window_t window = desktop.start_client({});
    // _NET_WM_ICON holds width and height, then ARGB pixels row by row: two red pixels, then two
    // blue.
    const std::vector<std::uint32_t> icon{2, 2, 0xffff0000, 0xffff0000, 0xff0000ff, 0xff0000ff};
    xcb_change_property(desktop.observer(), XCB_PROP_MODE_REPLACE, window, desktop.atom("_NET_WM_ICON"),
                        XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(icon.size()), icon.data());
    // Reading the property back on the same connection is a round trip, so the server has applied
    // the change before the binding looks.
    ASSERT_EQ(desktop.items(window, "_NET_WM_ICON"), icon);
    auto& icons = binding->icons();
    const auto file =
        icons.sh_get_file_info_icon(std::filesystem::canonical(NIVOLET_TEST_XCLIENT).string(), kShgfiIcon);
    ASSERT_NE(file.result, 0u);
    const auto info = icons.get_icon_info(file.icon).value();
    // Blue, green, red, alpha.
    const std::vector<std::byte> blue{std::byte{0xFF}, std::byte{0x00}, std::byte{0x00}, std::byte{0xFF}};
    const std::vector<std::byte> red{std::byte{0x00}, std::byte{0x00}, std::byte{0xFF}, std::byte{0xFF}};
    const auto row_of = [](const std::vector<std::byte>& pixel) {
        std::vector<std::byte> row(pixel);
        row.insert(row.end(), pixel.begin(), pixel.end());
        return row;
    };
    BitmapInfoHeader header;
    header.width = 2;
    header.height = 2;  // positive: bottom-up

    std::vector<std::byte> bits(2 * 2 * 4);
    EXPECT_EQ(icons.get_di_bits(icons.get_dc(0), info.color, 0, 2, bits, header), 2);
    // With a positive height the last row, blue, comes first in the buffer.
    EXPECT_EQ(std::vector<std::byte>(bits.begin(), bits.begin() + 8), row_of(blue));
    EXPECT_EQ(std::vector<std::byte>(bits.begin() + 8, bits.end()), row_of(red));
    // Scan line 1 of a bottom-up bitmap is the top row.
    std::vector<std::byte> line(2 * 4);
    EXPECT_EQ(icons.get_di_bits(icons.get_dc(0), info.color, 1, 1, line, header), 1);
    EXPECT_EQ(line, row_of(red));

    // Reading the mask gives no lines here, and a 24-bit request is refused with 0 as well.
    EXPECT_EQ(icons.get_di_bits(icons.get_dc(0), info.mask, 0, 2, bits, header), 0);
    header.bit_count = 24;
    EXPECT_EQ(icons.get_di_bits(icons.get_dc(0), info.color, 0, 2, bits, header), 0);
}

TEST_F(X11IconsTest, AProgramWithoutWindowsTakesItsPictureFromTheIconTheme) {
    // The process id keeps this folder apart from other test runs going on at the same time.
    const auto folder =
        std::filesystem::temp_directory_path() / ("nivolet-icons-" + std::to_string(getpid()));
    // A 48 x 48 PNG named after the program, placed in the hicolor theme where the test expects
    // the binding to find it.
    const auto apps = folder / "icons/hicolor/48x48/apps";
    std::filesystem::create_directories(apps);
    std::vector<unsigned char> rgba(48 * 48 * 4);
    // Each pixel is red 0x10, green 0x20, blue 0x30 and alpha 0.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 0x10;
        rgba[i + 1] = 0x20;
        rgba[i + 2] = 0x30;
        rgba[i + 3] = 0x00;
    }
    ASSERT_NE(stbi_write_png((apps / "nivolet-probe-program.png").c_str(), 48, 48, 4, rgba.data(), 48 * 4),
              0);
    const auto program = folder / "nivolet-probe-program";
    // The program only has to exist; it opens no window, so its icon can come only from the theme.
    std::ofstream(program) << "#!/bin/true\n";
    const char* saved = std::getenv("XDG_DATA_DIRS");
    const std::string previous = saved != nullptr ? saved : "";
    // XDG_DATA_DIRS now names only the test folder, and the old value is kept so it can be
    // restored below.
    setenv("XDG_DATA_DIRS", folder.c_str(), 1);

    const auto pixels = read_icon(program.string());
    const auto missing =
        binding->icons().sh_get_file_info_icon((folder / "no-such-program").string(), kShgfiIcon);
    const auto iconless = binding->icons().sh_get_file_info_icon("/bin/true", kShgfiIcon);

    // The variable is restored and the folder removed before any ASSERT can end the test early, so
    // a failure leaves neither behind.
    if (saved != nullptr) {
        setenv("XDG_DATA_DIRS", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_DIRS");
    }
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->size.width, 48);
    EXPECT_EQ(pixels->bytes[0], std::byte{0x30});  // blue first, as the colour bitmap holds it
    EXPECT_EQ(pixels->bytes[2], std::byte{0x10});
    EXPECT_EQ(pixels->bytes[3], std::byte{0x00});
    // A path that does not exist, a program with no icon in the theme and an empty path all give
    // result 0.
    EXPECT_EQ(missing.result, 0u);
    EXPECT_EQ(iconless.result, 0u);
    EXPECT_EQ(binding->icons().sh_get_file_info_icon("", kShgfiIcon).result, 0u);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
