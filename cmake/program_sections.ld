/* The section layout of the program images, in place of the linker's own script (which this
   follows, less what the images never hold: constructor lists, thread-local data, the C runtime's
   start-up tables, debug information).

   The program's variables share one section with the import tables (both are written: the
   import address table by the loader), where the linker's script gives them a section each: the
   variables take a few hundred bytes, and a section of their own would take a whole 512-byte
   block of the file. The import tables come first, since the linker takes the start of the
   .idata section for the import directory; the resources stay in a .rsrc section, which the
   linker also looks up by that name.

   The resources come last, after the base relocations: the package builder rewrites them (the
   vendor's icon and version information) without reserving room in the program, which it can
   only do for the last section of the image (cmake/check_resources_last.cmake checks it).

   Unwind tables serve only exceptions and debuggers' backtraces, which the programs do not use
   (their own code is compiled without them); the few that libgcc's helpers bring would take a
   section of their own. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + (__section_alignment__ < 0x1000 ? . : __section_alignment__) :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    *(.gnu.linkonce.t.*)
  }
  .rdata BLOCK(__section_alignment__) :
  {
    *(.rdata)
    *(SORT(.rdata$*))
    /* x64: the unwind information that the function table below points to. */
    KEEP (*(.xdata*))
  }
  /* x64: the function table of the exception directory, which the linker finds by this name. */
  .pdata BLOCK(__section_alignment__) :
  {
    KEEP (*(.pdata*))
  }
  .idata BLOCK(__section_alignment__) :
  {
    /* The import directory (one entry per library, sorted by library as the import libraries
       expect) and its terminating empty entry, the lookup tables, the address table, the
       names. */
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    . = ALIGN(8);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    *(.data)
    *(.data2)
    *(SORT(.data$*))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  /DISCARD/ :
  {
    *(.eh_frame*)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.debug*)
    *(.zdebug*)
    *(.stab)
    *(.stabstr)
  }
}
