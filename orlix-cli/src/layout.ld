/* Code layout of the orlix executable: the code that runs on every start and in the device
 * exchanges comes first, together, instead of being spread over the whole text segment.
 *
 * The kernel maps executable pages 64 KiB at a time around each page it faults in, so the
 * peak memory and much of the start-up time of a short run grow with the number of 64 KiB
 * windows its code touches. The linker, left alone, interleaves this code with everything
 * else (help texts, udev, error reports, RE2, the locale parts of the C++ runtime).
 *
 * Object files are named by their source; templates by the start of their mangled name.
 * A pattern that matches nothing is harmless: it only costs speed, which bench/run shows. */
SECTIONS
{
  .text.orlix_hot :
  {
    *crt1.o(.text .text.*)
    *crti.o(.text .text.*)
    *crtbegin*.o(.text .text.*)
    *(.text.startup .text.startup.*)

    /* Every run: parse, logging, snapshot, list. */
    *liborlix-cli.a:entry.cpp.o(.text)
    *liborlix-cli.a:streams.cpp.o(.text)
    *liborlix-cli.a:parser.cpp.o(.text)
    *liborlix-cli.a:command_args.cpp.o(.text)
    *liborlix-cli.a:arg_value.cpp.o(.text)
    *liborlix-cli.a:grammar.cpp.o(.text)
    *liborlix-cli.a:text.cpp.o(.text)
    *liborlix-cli.a:logging.cpp.o(.text)
    *liborlix-hid.a:log.cpp.o(.text)
    *liborlix-hid.a:transport.cpp.o(.text)
    *liborlix-hid.a:catalogue.cpp.o(.text)
    *liborlix-cli.a:list.cpp.o(.text)
    *liborlix-cli.a:fmt_runtime.cpp.o(.text)
    *(.text._ZN3fmt2v96detail10vformat_to*)
    *(.text._ZN3fmt2v96detail23parse_replacement_field*)
    *(.text._ZN3fmt2v96detail17copy_str_noinline*)
    *(.text._ZN3fmt2v96detail6bufferIcE6append*)
    *(.text._ZN3fmt2v96detail5writeIcNS0_8appenderE*)
    *(.text._ZN5orlix9ParseExit* .text._ZNSt8optionalIN5orlix9ParseExit*)
    *(.text._ZSt10__do_visit*)
    *(.text._ZNKSt17basic_string_viewIcSt11char_traitsIcEE7compare*)
    *(.text._ZNSt6vectorINSt7__cxx1112basic_string*)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2EOS4_)
    *(.text._ZNSt17_Temporary_bufferIN9__gnu_cxx17__normal_iteratorIPN5orlix7logging*)
    *libstdc++.a:new_op*.o(.text .text.*)
    *libstdc++.a:del_op*.o(.text .text.*)
    *(.text._ZN12_GLOBAL__N_113constant_init*)

    /* Device commands: open, exchange, settings. */
    *liborlix-cli.a:context.cpp.o(.text)
    *liborlix-cli.a:info.cpp.o(.text)
    *liborlix-cli.a:dpi.cpp.o(.text)
    *liborlix-hid.a:settings.cpp.o(.text)
    *liborlix-hid.a:protocol.cpp.o(.text)
    *liborlix-hid.a:report.cpp.o(.text)
    *liborlix-hid.a:lighting.cpp.o(.text)
    *liborlix-hid.a:scroll.cpp.o(.text)
  }
}
INSERT BEFORE .text;
