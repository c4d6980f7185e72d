/* The small model of DOS: code at offset 0 of its own segment, and the data, the
   zero-filled data and the stack at offset 0 of a second one. Linked to ELF so that
   --gc-sections can drop what nothing calls; write_mz.py turns the result into the MZ
   executable, and reports the two sizes against their 64 KB. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(dos_start)

SECTIONS
{
  .text 0 : AT(0)
  {
    KEEP(*(.text.dos_start))
    *(.text .text.*)
  }

  /* In the file, right after the code, on a paragraph. */
  .data 0 : AT(ALIGN(LOADADDR(.text) + SIZEOF(.text), 16))
  {
    *(.rodata .rodata.*)
    /* The constructors' table is read as 32-bit words: unaligned, the start-up reads
       garbage. */
    . = ALIGN(4);
    dos_init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    dos_init_array_end = .;
    *(.data .data.*)
  }

  .bss (NOLOAD) :
  {
    dos_bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    dos_bss_end = .;
    . = ALIGN(16);
    . += 8192;
    dos_stack_top = .;
  }

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
