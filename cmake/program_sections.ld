/* Added to the linker's own script for the program images. Unwind tables serve only exceptions
   and debuggers' backtraces, which the programs do not use (their own code is compiled without
   them); the few that libgcc's helpers bring would take a section of their own, 512 bytes of the
   file for less than 100 of tables. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .eh_frame;

/* The resources come last: the package builder rewrites them (the vendor's icon and version
   information) without reserving room in the program, which it can only do for the last section
   of the image. The base relocations, which the linker's own script puts after them, go before
   them; this statement is read before the linker's own, so it takes the relocations. */
SECTIONS
{
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
}
INSERT BEFORE .rsrc;
