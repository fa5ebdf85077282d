// What the window pays for each frame before the renderer takes over: the 1-bit screen turned
// into the texture's 32-bit pixels (it must stay under 100 microseconds), and the same with the
// machine first reading the screen out of video memory, as it does before every key wait.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/sdl/screen_conversion.h"
#include "platform/front_end.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

using picture_bytes = std::array<std::uint8_t, screen_row_bytes * screen_height>;

// A busy screen: every byte value occurs, so no run of equal bytes makes it cheap.
picture_bytes busy_picture() {
    picture_bytes picture;
    std::uint32_t state = 12345;
    for (auto& byte : picture) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return picture;
}

void BM_ConvertScreenToPixels(benchmark::State& state) {
    picture_bytes picture = busy_picture();
    // A streaming texture of 640 x 200 ARGB pixels, as the renderer lends it.
    std::vector<std::uint32_t> texture(screen_width * screen_height);
    for (auto _ : state) {
        convert_screen_to_pixels(screen_picture(picture), texture.data(), screen_width * 4);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * texture.size() * sizeof(texture[0]));
}
BENCHMARK(BM_ConvertScreenToPixels)->Unit(benchmark::kMicrosecond);

void BM_RenderAndConvertScreen(benchmark::State& state) {
    machine_reset();
    bios_set_video_mode(6);
    picture_bytes busy = busy_picture();
    for (int i = 0; i < video_memory_size; ++i) video_memory[i] = busy[i % busy.size()];
    picture_bytes picture;
    std::vector<std::uint32_t> texture(screen_width * screen_height);
    for (auto _ : state) {
        machine_render_screen(picture);
        convert_screen_to_pixels(screen_picture(picture), texture.data(), screen_width * 4);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderAndConvertScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
