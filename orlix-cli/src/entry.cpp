#include "entry.hpp"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "commands.hpp"
#include "logging.hpp"
#include "parser.hpp"
#include "profile/profile.hpp"
#include "setting.hpp"
#include "streams.hpp"
#include "vid_pid.hpp"
#include "watch.hpp"

namespace orlix {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

CommandResult dispatch(const Cli& cli, std::span<const char* const> argv, Output& output) {
    if (const auto* effect = std::get_if<EffectArgs>(&cli.command);
        cli.save && effect != nullptr && effect->kind == EffectKind::Custom) {
        return CommandError::plain(
            "--save cannot record custom colours: the profile keeps effects, not frames");
    }
    if (cli.save && !sets_a_value(cli.command)) {
        return CommandError::plain(
            "--save records a setting: use it with a setting command and the value to set");
    }

    if (const auto* udev = std::get_if<UdevArgs>(&cli.command)) {
        return run_udev(*udev, argv, output);
    }

    auto hid = hid::HidContext::create();
    if (!hid) {
        return CommandError::wrap("failed to initialize hidapi",
                                  CommandError::plain(hid.error().text));
    }
    std::optional<hid::VidPid> target;
    if (cli.device) {
        auto parsed = parse_vid_pid(*cli.device);
        if (!parsed) return CommandError::from(parsed.error());
        target = *parsed;
    }
    Outcome outcome;
    const CommandContext ctx{*hid, target, output, outcome, cli.profile};
    // What --save cannot record is not set: the profile is read, checked and locked first.
    std::optional<profile::Recorder> recorder;
    if (cli.save) {
        auto prepared = profile::Recorder::prepare(ctx);
        if (!prepared) return std::move(prepared).error();
        recorder.emplace(std::move(*prepared));
    }
    CommandResult result = std::visit(
        Overloaded{
            [&](const ListArgs&) { return run_list(*hid, output); },
            [&](const InfoArgs&) { return run_info(ctx); },
            [&](const DpiArgs& a) { return run_dpi(ctx, a); },
            [&](const PollArgs& a) { return run_poll(ctx, a); },
            [&](const BrightnessArgs& a) { return run_brightness(ctx, a); },
            [&](const EffectArgs& a) { return run_effect(ctx, a); },
            [&](const StagesArgs& a) { return run_stages(ctx, a); },
            [&](const BatteryArgs& a) { return run_battery(ctx, a); },
            [&](const ThresholdArgs& a) { return run_threshold(ctx, a); },
            [&](const IdleArgs& a) { return run_idle(ctx, a); },
            [&](const ScrollArgs& a) { return run_scroll(ctx, a); },
            [&](const SaveArgs& a) { return profile::run_save(ctx, a); },
            [&](const ApplyArgs& a) {
                if (!a.watch) return profile::run_apply(ctx, a);
                return run_apply_watch(ctx, a, {profile::run_apply, profile::watch_wanted});
            },
            [&](const UdevArgs& a) { return run_udev(a, argv, output); },
        },
        cli.command);
    if (!result || !cli.save || !outcome.set) return result;
    // The mouse took the setting; its confirmation waits in `output` for the profile's update.
    if (auto saved = recorder->record(*outcome.set); !saved) {
        output.document.clear();
        return saved;
    }
    return result;
}

int run_command(int argc, const char* const* argv) {
    std::vector<std::string_view> args(argv, argv + argc);
    ParseOutcome parsed = parse_command_line(args);
    if (auto* exit = std::get_if<ParseExit>(&parsed)) {
        fmt::print(stdout, "{}", exit->out);
        std::fwrite(exit->err.data(), 1, exit->err.size(), stderr);
        return exit->status;
    }
    const Cli& cli = std::get<Cli>(parsed);
    logging::init(cli.verbose);

    Output output{cli.json, {}, {}};
    CommandResult result = dispatch(cli, {argv, static_cast<std::size_t>(argc)}, output);
    if (result) {
        // Printed through {fmt}, whose failed write reports its cause (no space left, say).
        if (!output.confirmation.empty()) fmt::print("{}", output.confirmation);
        // Checked with the rest of standard output when the run ends.
        std::fwrite(output.document.data(), 1, output.document.size(), stdout);
        return 0;
    }
    // Only a command that reports on several things (apply) leaves a document when it fails.
    std::fwrite(output.document.data(), 1, output.document.size(), stdout);
    streams::flush_stdout();
    const std::string report = render_report(result.error());
    std::fwrite(report.data(), 1, report.size(), stderr);
    return 1;
}

}  // namespace

int run(int argc, const char* const* argv) {
    streams::occupy_closed_standard_descriptors();
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which is reported like
    // any failed write, instead of the signal ending the run without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 1;
    int write_error = 0;
    try {
        status = run_command(argc, argv);
    } catch (const std::system_error& e) {
        // {fmt} reports a short write so; streams::finish() tells which stream it was.
        write_error = e.code().value();
        if (!std::ferror(stdout) && !std::ferror(stderr))
            std::fprintf(stderr, "Error: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }
    return streams::finish(status, write_error);
}

}  // namespace orlix
