/* Added to the linker's own script for the program images. Unwind tables serve only exceptions
   and debuggers' backtraces, which the programs do not use (their own code is compiled without
   them); the few that libgcc's helpers bring would take a section of their own, 512 bytes of the
   file for less than 100 of tables. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .eh_frame;
