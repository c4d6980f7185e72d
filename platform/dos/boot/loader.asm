; DRAVBOOT.SYS: runs the DOS programs that DRAVBOOT.CFG names, one after the other, from
; the FAT12 floppy it was booted from, with no DOS: it loads each MZ executable as DOS
; does (program segment prefix, image, relocations, stack) and serves the calls the
; programs make, then prints each program's exit status and waits for a key.
;
; The calls served (INT 21h by AH): 25h and 35h (interrupt vectors), 2Ch (the time of
; day, from the BIOS's tick count as DOS computes it), 30h (version 5.0), 40h (write,
; handles 1 and 2: the screen through the BIOS and COM1), 44h/00h (device information:
; a console), 48h, 49h and 4Ah (memory: the program's block and blocks after it), 4Ch
; (exit); INT 20h. Any other call fails with AX=1 and is named once on the screen. As DOS
; does, a Ctrl+C at the head of the keyboard's buffer when a program writes is taken
; out, echoed as ^C and raised as INT 23h, whose handler (the program's, or the loader's,
; which ends the program with status 0) decides. The BIOS raises INT 1Bh for Ctrl+Break
; itself. An unmasked x87 exception reaches the program as IRQ 13 (INT 75h), as on an
; AT: the loader unmasks IRQ 13 and clears CR0.NE, which some BIOSes leave set.
;
; DRAVBOOT.CFG: one program a line, "NAME.EXT" and its command tail after a blank; a line
; "!test" makes the run one for a harness: every write, the loader's own texts included,
; goes to COM2 as well, framed (a kind byte, a 16-bit length, the bytes: 0 the loader's
; text, 1 and 2 the handles, 10h a program's name at its start, 11h at its end its
; status and the IRQ 13s that reached its handler, counted on the way), and at the end
; the last status is written to port F4h (QEMU's isa-debug-exit) and "Shutdown" to port
; 8900h (Bochs's), instead of the wait for a key.
;
; Memory: the loader at 0800:0000 (its data and stack to 0800:7FFF), each program's
; prefix at 1000:0000 and its block up to the top of conventional memory (INT 12h). The
; interrupt vector table is saved before each program and put back after it, so that
; vectors a program leaves hooked do not outlive it, as DOS restores INT 22h-24h.
bits 16
cpu 386
org 0

LOADER_SEGMENT  equ 0x0800
PSP_SEGMENT     equ 0x1000
IMAGE_SEGMENT   equ PSP_SEGMENT + 0x10
FILE_SEGMENT    equ PSP_SEGMENT + 0x20  ; where the file is read: sectors on 512-byte
                                        ; boundaries never cross a 64 KB one (DMA)
BOOT_SECTOR     equ 0x7C00          ; the boot sector's parameter block, at 0000:7C00
COM1            equ 0x3F8
COM2            equ 0x2F8
BIOS_DATA       equ 0x40
TICKS           equ 0x6C
MAX_PROGRAMS    equ 4

; Buffers inside the loader's segment, past its code.
IVT_SAVE        equ 0x3000          ; 1 KB
FAT_BUFFER      equ 0x3400          ; 9 sectors
ROOT_BUFFER     equ 0x4600          ; 14 sectors
CONFIG_BUFFER   equ 0x6200          ; 1 sector
STACK_TOP       equ 0x7FFE

; The frame of a handler entered by INT: BP pushed over IP, CS, FLAGS.
%define FRAME_FLAGS word [bp + 6]

start:
    cli
    mov ax, cs
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, STACK_TOP
    sti
    cld
    mov [drive], dl
    call serial_setup
    mov ax, 0x0003                  ; 80 by 25 text, a clear screen
    int 0x10
    call read_geometry
    call read_directory
    int 0x12
    shl ax, 6
    mov [memory_top], ax
    call read_config
    call run_programs
    call print_statuses
    cmp byte [test_mode], 0
    jne finish_test
    mov si, press_key_text
    call loader_text
    xor ah, ah
    int 0x16
    int 0x19

; The harness's end: the last status to QEMU's debug exit, then Bochs's shutdown port.
finish_test:
    mov dx, COM1
    call serial_drain
    mov dx, COM2
    call serial_drain
    movzx bx, byte [program_count]
    mov al, [statuses + bx - 1]
    out 0xF4, al
    mov dx, 0x8900
    mov si, shutdown_text
.next:
    lodsb
    test al, al
    jz .halt
    out dx, al
    jmp .next
.halt:
    cli
    hlt
    jmp .halt

; ---------------------------------------------------------------------------------------
; The disk.

; The geometry and the volume's layout from the boot sector's parameter block.
read_geometry:
    push es
    xor ax, ax
    mov es, ax
    mov ax, [es:BOOT_SECTOR + 0x18]
    mov [sectors_per_track], ax
    mov ax, [es:BOOT_SECTOR + 0x1A]
    mov [head_count], ax
    mov al, [es:BOOT_SECTOR + 0x0D]
    mov [sectors_per_cluster], al
    mov ax, [es:BOOT_SECTOR + 0x0E]
    mov [reserved_sectors], ax
    mov ax, [es:BOOT_SECTOR + 0x16]
    mov [sectors_per_fat], ax
    mov ax, [es:BOOT_SECTOR + 0x11]
    mov [root_entries], ax
    movzx ax, byte [es:BOOT_SECTOR + 0x10]
    pop es
    mul word [sectors_per_fat]
    add ax, [reserved_sectors]
    mov [root_start], ax
    mov cx, [root_entries]
    shr cx, 4
    mov [root_sectors], cx
    add ax, cx
    mov [data_start], ax
    ret

; The root directory and the first FAT into the loader's buffers.
read_directory:
    mov ax, [root_start]
    mov cx, [root_sectors]
    mov bx, LOADER_SEGMENT + (ROOT_BUFFER >> 4)
    call read_sectors
    jc disk_error
    mov ax, [reserved_sectors]
    mov cx, [sectors_per_fat]
    mov bx, LOADER_SEGMENT + (FAT_BUFFER >> 4)
    call read_sectors
    jc disk_error
    ret

disk_error:
    mov si, disk_error_text
    call loader_text
    jmp halt_with_key

; Reads CX sectors from sector AX to BX:0. CF set where the BIOS fails four times.
read_sectors:
    pusha
    push es
.sector:
    mov es, bx
    mov di, 4
.retry:
    push ax
    push cx
    xor dx, dx
    div word [sectors_per_track]
    mov cl, dl
    inc cl
    xor dx, dx
    div word [head_count]
    mov dh, dl
    mov ch, al
    mov dl, [drive]
    push bx
    xor bx, bx
    mov ax, 0x0201
    int 0x13
    pop bx
    pop cx
    pop ax
    jnc .read
    dec di
    jz .failed
    push ax
    xor ah, ah
    mov dl, [drive]
    int 0x13
    pop ax
    jmp .retry
.read:
    add bx, 512 >> 4
    inc ax
    loop .sector
    pop es
    popa
    clc
    ret
.failed:
    pop es
    popa
    stc
    ret

; Finds the 11-character directory name at DS:SI. AX = the first cluster and DX:CX = the
; size, or CF set where there is none.
find_file:
    push di
    push es
    push ds
    pop es
    mov di, ROOT_BUFFER
    mov dx, [root_entries]
.entry:
    push si
    push di
    mov cx, 11
    repe cmpsb
    pop di
    pop si
    je .found
    add di, 32
    dec dx
    jnz .entry
    pop es
    pop di
    stc
    ret
.found:
    mov ax, [di + 26]
    mov cx, [di + 28]
    mov dx, [di + 30]
    pop es
    pop di
    clc
    ret

; Reads the file whose first cluster is AX to BX:0, cluster by cluster, with no more than
; DX paragraphs read. CF set on a disk error or where the file would pass that limit.
read_file:
    pusha
.cluster:
    push ax
    movzx cx, byte [sectors_per_cluster]
    mov si, cx
    shl si, 5                       ; paragraphs in a cluster
    cmp si, dx
    ja .too_long
    sub dx, si
    sub ax, 2
    push dx
    mul cx
    pop dx
    add ax, [data_start]
    call read_sectors
    jc .failed
    add bx, si
    pop ax
    call next_cluster
    cmp ax, 0x0FF8
    jb .cluster
    popa
    clc
    ret
.too_long:
.failed:
    pop ax
    popa
    stc
    ret

; AX = the cluster after cluster AX, from the FAT's 12-bit entries.
next_cluster:
    push si
    mov si, ax
    shr si, 1
    pushf
    add si, ax
    mov ax, [FAT_BUFFER + si]
    popf
    jnc .even
    shr ax, 4
.even:
    and ax, 0x0FFF
    pop si
    ret

; ---------------------------------------------------------------------------------------
; DRAVBOOT.CFG

read_config:
    mov si, config_name
    call find_file
    jc .missing
    test dx, dx
    jnz .too_long
    cmp cx, 512
    ja .too_long
    mov [config_length], cx
    mov bx, LOADER_SEGMENT + (CONFIG_BUFFER >> 4)
    mov dx, 512 >> 4
    call read_file
    jc disk_error
    ; Each line: the name as the directory holds it (11 characters, blank-filled) into
    ; the table, the tail kept where it is with its length.
    mov si, CONFIG_BUFFER
    mov cx, [config_length]
    add cx, si                      ; the end
.line:
    cmp si, cx
    jae .done
    mov al, [si]
    cmp al, 13
    je .skip
    cmp al, 10
    je .skip
    cmp al, '!'
    je .option
    movzx bx, byte [program_count]
    cmp bx, MAX_PROGRAMS
    jae .done
    imul di, bx, 11
    add di, program_names
    push cx
    mov cx, 11
    push di
    mov al, ' '
    rep stosb
    pop di
    pop cx
    mov dx, 8                       ; characters left in this part of the name
    lea bp, [di + 8]                ; where the extension goes
.name:
    cmp si, cx
    jae .name_end
    lodsb
    cmp al, ' '
    je .name_end
    cmp al, 13
    je .line_end
    cmp al, 10
    je .line_end
    cmp al, '.'
    je .extension
    test dx, dx
    jz .name
    cmp al, 'a'
    jb .store
    cmp al, 'z'
    ja .store
    sub al, 'a' - 'A'
.store:
    stosb
    dec dx
    jmp .name
.extension:
    mov di, bp
    mov dx, 3
    jmp .name
.line_end:
    dec si
.name_end:
    ; The tail: up to the line's end.
    shl bx, 1
    mov [program_tails + bx], si
    mov di, si
.tail:
    cmp si, cx
    jae .tail_end
    mov al, [si]
    cmp al, 13
    je .tail_end
    cmp al, 10
    je .tail_end
    inc si
    jmp .tail
.tail_end:
    mov ax, si
    sub ax, di
    mov [program_tail_lengths + bx], ax
    inc byte [program_count]
    jmp .line
.skip:
    inc si
    jmp .line
.option:
    ; "!test" is the one option.
    push cx
    mov di, test_option
    xchg si, di
    mov cx, 5
    push di
    repe cmpsb
    pop di
    xchg si, di
    pop cx
    jne .rest
    mov byte [test_mode], 1
.rest:
    cmp si, cx
    jae .done
    lodsb
    cmp al, 10
    jne .rest
    jmp .line
.done:
    cmp byte [program_count], 0
    je .missing
    ret
.too_long:
.missing:
    mov si, no_config_text
    call loader_text
    jmp halt_with_key

; ---------------------------------------------------------------------------------------
; The runs.

run_programs:
    xor bx, bx
.next:
    cmp bl, [program_count]
    jae .done
    mov [current], bl
    call run_one
    movzx bx, byte [current]
    mov [statuses + bx], al
    inc bx
    jmp .next
.done:
    ret

; Runs program number [current]; AL = its exit status (FFh where it did not start).
run_one:
    movzx bx, byte [current]
    imul si, bx, 11
    add si, program_names
    mov [current_name], si
    call announce
    call find_file
    jc .not_found
    ; The whole file just past where the image goes, then the image moved down over the
    ; header: the memory from there to the top of conventional memory, less 512 bytes for
    ; the last sector's reading.
    mov bx, FILE_SEGMENT
    mov dx, [memory_top]
    sub dx, bx
    sub dx, 0x20
    call read_file
    jc .too_big
    push ds
    push word FILE_SEGMENT
    pop ds
    cmp word [0], 'MZ'
    pop ds
    jne .not_mz
    call place_image
    jc .too_big
    call make_prefix
    call save_vectors
    mov byte [not_served_named], 0
    mov byte [irq13_count], 0
    call start_program
    push ax
    call restore_vectors
    pop ax
    ret
.not_found:
    mov si, not_found_text
    jmp .fail
.not_mz:
    mov si, not_mz_text
    jmp .fail
.too_big:
    mov si, no_memory_text
.fail:
    call loader_text
    mov al, 0xFF
    ret

; The MZ image from the file read at FILE_SEGMENT: relocated to start at IMAGE_SEGMENT,
; moved down there, its entry and stack noted, its block the memory that is there (the
; header's minimum past the image must fit; its maximum is taken as all, as DOS does for
; FFFFh and every program built here). CF set where the memory is too little.
place_image:
    push ds
    push word FILE_SEGMENT
    pop ds
    ; The image's length in paragraphs from the header's pages and last page's bytes.
    mov ax, [4]                     ; pages of 512 bytes
    shl ax, 5
    mov cx, [2]
    test cx, cx
    jz .whole
    add cx, 15
    shr cx, 4
    sub ax, 32
    add ax, cx
.whole:
    sub ax, [8]                     ; less the header
    mov [cs:image_paragraphs], ax
    mov ax, [0x0A]
    mov [cs:minimum_paragraphs], ax
    mov ax, [0x0E]
    add ax, IMAGE_SEGMENT
    mov [cs:program_ss], ax
    mov ax, [0x10]
    mov [cs:program_sp], ax
    mov ax, [0x16]
    add ax, IMAGE_SEGMENT
    mov [cs:program_cs], ax
    mov ax, [0x14]
    mov [cs:program_ip], ax
    ; Relocations: each a far pointer into the image (which still starts past the
    ; header) to a word that gets the image's final segment added.
    mov cx, [6]
    mov si, [0x18]
    mov bx, [8]                     ; the header's paragraphs
    jcxz .relocated
.relocation:
    mov di, [si]
    mov ax, [si + 2]
    add ax, FILE_SEGMENT
    add ax, bx
    push es
    mov es, ax
    add word [es:di], IMAGE_SEGMENT
    pop es
    add si, 4
    jnz .same_segment
    mov ax, ds                      ; a table that passes 64 KB
    add ax, 0x1000
    mov ds, ax
.same_segment:
    loop .relocation
.relocated:
    mov dx, bx
    pop ds
    ; The memory: the image and its minimum past it under the top.
    mov ax, [image_paragraphs]
    add ax, [minimum_paragraphs]
    jc .no_memory
    add ax, IMAGE_SEGMENT
    jc .no_memory
    cmp ax, [memory_top]
    ja .no_memory
    ; Down over the header, 32 KB at a time (ascending: the copy goes down).
    mov bx, [image_paragraphs]
    mov ax, IMAGE_SEGMENT
    add dx, FILE_SEGMENT            ; from
    push ds
    push es
.move:
    test bx, bx
    jz .moved
    mov cx, bx
    cmp cx, 0x800
    jbe .chunk
    mov cx, 0x800
.chunk:
    sub bx, cx
    mov ds, dx
    mov es, ax
    add dx, cx
    add ax, cx
    shl cx, 3                       ; words
    xor si, si
    xor di, di
    rep movsw
    jmp .move
.moved:
    pop es
    pop ds
    ; The program's block: all there is.
    mov ax, [memory_top]
    sub ax, PSP_SEGMENT
    mov [block_paragraphs], ax
    mov word [allocated_count], 0
    clc
    ret
.no_memory:
    stc
    ret

; The program segment prefix: INT 20h at 0, the top of the block at 2, no environment
; (segment 0 at 2Ch), INT 21h and RETF at 50h, and the command tail at 80h, its length
; first and CR last.
make_prefix:
    push es
    push word PSP_SEGMENT
    pop es
    xor di, di
    mov cx, 128
    xor ax, ax
    rep stosw
    mov word [es:0], 0x20CD
    mov ax, [memory_top]
    mov [es:2], ax
    mov word [es:0x2C], 0
    mov word [es:0x50], 0x21CD      ; INT 21h, RETF
    mov byte [es:0x52], 0xCB
    movzx bx, byte [current]
    shl bx, 1
    mov si, [program_tails + bx]
    mov cx, [program_tail_lengths + bx]
    cmp cx, 126
    jbe .fits
    mov cx, 126
.fits:
    mov di, 0x80
    mov al, cl
    stosb
    rep movsb
    mov al, 13
    stosb
    pop es
    ret

save_vectors:
    push ds
    push es
    xor si, si
    mov ds, si
    push cs
    pop es
    mov di, IVT_SAVE
    mov cx, 512
    cli
    rep movsw
    sti
    pop es
    pop ds
    ret

restore_vectors:
    push es
    xor di, di
    mov es, di
    mov si, IVT_SAVE
    mov cx, 512
    cli
    rep movsw
    sti
    pop es
    ret

; Our own vectors (kept in the table that is saved before each program): INT 20h, 21h,
; 23h (Ctrl+C ends the program), 24h (a critical error fails the call).
hook_vectors:
    push es
    xor ax, ax
    mov es, ax
    cli
    mov word [es:0x20 * 4], int20_handler
    mov word [es:0x20 * 4 + 2], cs
    mov word [es:0x21 * 4], int21_handler
    mov word [es:0x21 * 4 + 2], cs
    mov word [es:0x23 * 4], int23_handler
    mov word [es:0x23 * 4 + 2], cs
    mov word [es:0x24 * 4], int24_handler
    mov word [es:0x24 * 4 + 2], cs
    sti
    pop es
    ret

; Starts the program and comes back when it ends, with AL its status.
start_program:
    call hook_vectors
    ; IRQ 13 and the cascade it comes through unmasked; CR0.NE clear, so that an x87
    ; exception is signalled on FERR#, which an AT wires to IRQ 13.
    in al, 0xA1
    and al, ~0x20
    out 0xA1, al
    in al, 0x21
    and al, ~0x04
    out 0x21, al
    mov eax, cr0
    and eax, ~0x20
    mov cr0, eax
    pushad
    push ds
    push es
    mov [loader_sp], sp
    cli
    mov ss, [program_ss]
    mov sp, [program_sp]
    sti
    push word [cs:program_cs]
    push word [cs:program_ip]
    mov ax, PSP_SEGMENT
    mov ds, ax
    mov es, ax
    xor ax, ax
    xor bx, bx
    xor cx, cx
    xor dx, dx
    xor si, si
    xor di, di
    xor bp, bp
    retf

; Every way out of a program ends here, with AL its status, on any stack.
program_ended:
    cli
    mov bx, cs
    mov ds, bx
    mov ss, bx
    mov sp, [loader_sp]
    sti
    cld
    mov [ended_status], al
    pop es
    pop ds
    popad
    mov al, [ended_status]
    push ax
    call end_line
    mov al, 0x11
    mov cx, 2                       ; the status, then the IRQ 13s counted
    mov si, ended_status
    call frame
    pop ax
    ret

; ---------------------------------------------------------------------------------------
; The services.

int20_handler:
    xor al, al
    jmp program_ended

int23_handler:
    xor al, al
    jmp program_ended

int24_handler:
    mov al, 3
    iret

int21_handler:
    sti
    cld
    cmp ah, 0x40
    je service_write
    cmp ah, 0x2C
    je service_time
    cmp ah, 0x25
    je service_set_vector
    cmp ah, 0x35
    je service_get_vector
    cmp ah, 0x44
    je service_ioctl
    cmp ah, 0x48
    je service_allocate
    cmp ah, 0x49
    je service_free
    cmp ah, 0x4A
    je service_resize
    cmp ah, 0x30
    je service_version
    cmp ah, 0x4C
    je service_exit
    ; Not served: named once, failed.
    push ds
    push cs
    pop ds
    cmp byte [not_served_named], 0
    jne .named
    mov byte [not_served_named], 1
    push ax
    push si
    mov al, ah
    call hex_byte
    mov [not_served_number], ax
    mov si, not_served_text
    call loader_text
    pop si
    pop ax
.named:
    pop ds
    mov ax, 1
    jmp return_failed

return_ok:
    push bp
    mov bp, sp
    and FRAME_FLAGS, ~1
    pop bp
    iret

return_failed:
    push bp
    mov bp, sp
    or FRAME_FLAGS, 1
    pop bp
    iret

service_exit:
    jmp program_ended

service_version:
    mov ax, 0x0005
    xor bx, bx
    xor cx, cx
    iret

; AH=2Ch: CH:CL:DH.DL the time of day from the tick count, in hundredths as DOS computes
; them: ticks * 5 * 65536 / 59659 (the timer runs at 1193180 / 65536 Hz).
service_time:
    push eax
    push ebx
    push ds
    push word BIOS_DATA
    pop ds
    cli
    mov eax, [TICKS]
    sti
    pop ds
    lea eax, [eax + eax * 4]
    mov edx, eax
    shr edx, 16
    shl eax, 16
    mov ebx, 59659
    div ebx                         ; EAX = hundredths since midnight
    xor edx, edx
    mov ebx, 100
    div ebx
    push dx                         ; hundredths
    xor edx, edx
    mov ebx, 60
    div ebx
    push dx                         ; seconds
    xor edx, edx
    div ebx                         ; EAX = hours, EDX = minutes
    mov ch, al
    mov cl, dl
    pop ax
    mov dh, al
    pop ax
    mov dl, al
    pop ebx
    pop eax
    xor al, al
    iret

service_set_vector:
    ; A harness's run counts the IRQ 13s that reach the program's own handler: its
    ; vector goes to a counter that jumps on to it.
    cmp al, 0x75
    jne .set
    cmp byte [cs:test_mode], 0
    je .set
    mov [cs:irq13_chain], dx
    mov [cs:irq13_chain + 2], ds
    push ds
    push dx
    push cs
    pop ds
    mov dx, irq13_counter
    call .set_vector
    pop dx
    pop ds
    iret
.set:
    call .set_vector
    iret
.set_vector:
    push es
    push bx
    xor bx, bx
    mov es, bx
    mov bl, al
    shl bx, 2
    cli
    mov [es:bx], dx
    mov [es:bx + 2], ds
    sti
    pop bx
    pop es
    ret

irq13_counter:
    cmp byte [cs:irq13_count], 0xFF
    je .counted
    inc byte [cs:irq13_count]
.counted:
    jmp far [cs:irq13_chain]

service_get_vector:
    push ds
    push si
    xor si, si
    mov ds, si
    movzx si, al
    shl si, 2
    les bx, [si]
    pop si
    pop ds
    iret

; AX=4400h: handles 0-2 are the console (CON's word, 80D3h); others are not open.
service_ioctl:
    cmp al, 0
    jne .not_served
    cmp bx, 2
    ja .not_open
    mov dx, 0x80D3
    mov ax, dx
    jmp return_ok
.not_served:
    mov ax, 1
    jmp return_failed
.not_open:
    mov ax, 6
    jmp return_failed

; AH=40h: handles 1 and 2 to the screen and COM1 (and the harness's COM2); AX = CX.
service_write:
    cmp bx, 1
    je .handle
    cmp bx, 2
    je .handle
    mov ax, 6
    jmp return_failed
.handle:
    call ctrl_c_check
    push si
    push cx
    push ds
    mov si, dx
    mov al, bl
    call frame_from_caller
    jcxz .written
.byte:
    lodsb
    call put_char
    loop .byte
.written:
    pop ds
    pop cx
    pop si
    mov ax, cx
    jmp return_ok

; As DOS at a console call: a Ctrl+C first in the keyboard's buffer is taken out, echoed
; and raised as INT 23h; a handler that returns lets the call go on.
ctrl_c_check:
    push ax
    mov ah, 0x01
    int 0x16
    jz .none
    cmp al, 3
    jne .none
    xor ah, ah
    int 0x16
    push ds
    push si
    push cs
    pop ds
    mov si, ctrl_c_text
    call loader_text
    pop si
    pop ds
    int 0x23
.none:
    pop ax
    ret

; The memory. The program's block starts at the prefix; blocks after it are handed out
; upwards, each after the last, and freed as a stack (a freed block below the last is
; kept until those above it are freed). ES = the block for 49h and 4Ah.
service_allocate:
    push ds
    push cs
    pop ds
    push cx
    call allocation_end             ; AX = the first free paragraph
    mov cx, [memory_top]
    sub cx, ax
    cmp bx, cx
    ja .too_little
    cmp word [allocated_count], MAX_BLOCKS
    jae .too_little
    push si
    mov si, [allocated_count]
    shl si, 2
    mov [allocated + si], ax
    mov [allocated + si + 2], bx
    inc word [allocated_count]
    pop si
    pop cx
    pop ds
    jmp return_ok
.too_little:
    mov bx, cx
    pop cx
    pop ds
    mov ax, 8
    jmp return_failed

service_free:
    push ds
    push cs
    pop ds
    push si
    call find_block
    jc .invalid
    mov word [allocated + si + 2], 0 ; freed
.pop_freed:
    mov si, [allocated_count]
    test si, si
    jz .freed
    dec si
    shl si, 2
    cmp word [allocated + si + 2], 0
    jne .freed
    dec word [allocated_count]
    jmp .pop_freed
.freed:
    pop si
    pop ds
    jmp return_ok
.invalid:
    pop si
    pop ds
    mov ax, 9
    jmp return_failed

service_resize:
    push ds
    push cs
    pop ds
    push si
    push cx
    mov ax, es
    cmp ax, PSP_SEGMENT
    jne .allocated_block
    ; The program's block: up to the first block after it, or the top.
    mov cx, [memory_top]
    cmp word [allocated_count], 0
    je .limit
    mov cx, [allocated]
.limit:
    sub cx, PSP_SEGMENT
    cmp bx, cx
    ja .too_little
    mov [block_paragraphs], bx
    jmp .done
.allocated_block:
    call find_block
    jc .invalid
    mov cx, [allocated_count]
    dec cx
    shl cx, 2
    cmp si, cx
    jne .not_last
    mov cx, [memory_top]
    jmp .room
.not_last:
    mov cx, [allocated + si + 4]
.room:
    sub cx, [allocated + si]
    cmp bx, cx
    ja .too_little
    mov [allocated + si + 2], bx
.done:
    pop cx
    pop si
    pop ds
    jmp return_ok
.too_little:
    mov bx, cx
    pop cx
    pop si
    pop ds
    mov ax, 8
    jmp return_failed
.invalid:
    pop cx
    pop si
    pop ds
    mov ax, 9
    jmp return_failed

; AX = the paragraph after the last block in use.
allocation_end:
    push si
    mov si, [allocated_count]
    test si, si
    jz .program
    dec si
    shl si, 2
    mov ax, [allocated + si]
    add ax, [allocated + si + 2]
    pop si
    ret
.program:
    mov ax, PSP_SEGMENT
    add ax, [block_paragraphs]
    pop si
    ret

; SI = the table offset of the block in use at ES, or CF set.
find_block:
    push cx
    push ax
    mov ax, es
    mov cx, [allocated_count]
    xor si, si
.entry:
    jcxz .none
    cmp [allocated + si], ax
    jne .other
    cmp word [allocated + si + 2], 0
    je .other
    pop ax
    pop cx
    clc
    ret
.other:
    add si, 4
    dec cx
    jmp .entry
.none:
    pop ax
    pop cx
    stc
    ret

; ---------------------------------------------------------------------------------------
; Output: the screen through the BIOS's teletype, COM1 by polling, and in a harness's run
; COM2 with each write framed.

serial_setup:
    mov dx, COM1
    call serial_port_setup
    mov dx, COM2
    ; falls through

; The UART at DX: 115200 bits a second, 8 bits, no parity, 1 stop bit, FIFOs on.
serial_port_setup:
    push dx
    add dx, 3
    mov al, 0x80
    out dx, al
    sub dx, 3
    mov al, 1
    out dx, al
    inc dx
    xor al, al
    out dx, al
    add dx, 2
    mov al, 3
    out dx, al
    dec dx
    mov al, 0x07
    out dx, al
    add dx, 2
    mov al, 0x03
    out dx, al
    pop dx
    ret

; Writes AL to the UART at DX, waiting for its transmitter (a port that is not there
; reads FFh: never a wait).
serial_put:
    push dx
    push ax
    add dx, 5
    mov cx, 0xFFFF
.wait:
    in al, dx
    test al, 0x20
    jnz .ready
    loop .wait
.ready:
    sub dx, 5
    pop ax
    out dx, al
    pop dx
    ret

; Waits until the UART at DX has sent every byte (an emulator may end with bytes still
; in its FIFO otherwise).
serial_drain:
    add dx, 5
    mov cx, 0xFFFF
.wait:
    in al, dx
    test al, 0x40
    jnz .empty
    loop .wait
.empty:
    ret

; AL to the screen and COM1; the column noted for end_line.
put_char:
    push ax
    push bx
    push cx
    push dx
    push bp
    mov [cs:at_line_start], byte 0
    cmp al, 10
    jne .shown
    mov [cs:at_line_start], byte 1
.shown:
    push ax
    mov ah, 0x0E
    mov bx, 0x0007
    int 0x10
    pop ax
    mov dx, COM1
    call serial_put
    pop bp
    pop dx
    pop cx
    pop bx
    pop ax
    ret

; A line end unless the output is at a line's start.
end_line:
    cmp byte [at_line_start], 0
    jne .done
    mov al, 13
    call put_char
    mov al, 10
    call put_char
.done:
    ret

; The harness's frame header (kind AL, length CX) and the CX bytes at CS:SI, where this is
; a harness's run.
frame:
    push ds
    push cs
    pop ds
    call frame_from_caller
    pop ds
    ret

; The same for bytes at DS:SI.
frame_from_caller:
    cmp byte [cs:test_mode], 0
    je .done
    pusha
    mov dx, COM2
    push cx
    call serial_put
    pop cx
    mov al, cl
    push cx
    call serial_put
    pop cx
    mov al, ch
    push cx
    call serial_put
    pop cx
    jcxz .sent
.byte:
    lodsb
    push cx
    call serial_put
    pop cx
    loop .byte
.sent:
    popa
.done:
    ret

; The loader's own text at DS:SI (zero-terminated, DS the loader's), after a line end
; where the output is within a line; on the screen, COM1 and the harness's COM2.
loader_text:
    pusha
    call end_line
    mov di, si
    xor cx, cx
.length:
    cmp byte [di], 0
    je .counted
    inc di
    inc cx
    jmp .length
.counted:
    xor al, al
    push si
    call frame
    pop si
.char:
    lodsb
    test al, al
    jz .done
    call put_char
    jmp .char
.done:
    popa
    ret

; The program's name as a line of the loader's: "DRAVBOOT: NAME.EXT tail".
announce:
    pusha
    mov di, line_buffer
    mov si, announce_text
    call copy_string
    mov si, [current_name]
    call copy_name
    movzx bx, byte [current]
    shl bx, 1
    mov cx, [program_tail_lengths + bx]
    jcxz .no_tail
    mov al, ' '
    stosb
    mov si, [program_tails + bx]
    rep movsb
.no_tail:
    mov ax, 0x0A0D
    stosw
    mov byte [di], 0
    mov si, line_buffer
    call loader_text
    mov si, [current_name]
    mov cx, 11
    mov al, 0x10
    call frame
    popa
    ret

; The last line: each program's status.
print_statuses:
    mov di, line_buffer
    mov si, statuses_text
    call copy_string
    xor bx, bx
.next:
    cmp bl, [program_count]
    jae .done
    test bx, bx
    jz .first
    mov ax, ', '
    stosw
.first:
    imul si, bx, 11
    add si, program_names
    call copy_name
    mov al, ' '
    stosb
    mov al, [statuses + bx]
    call decimal
    inc bx
    jmp .next
.done:
    mov ax, 0x0A0D
    stosw
    mov byte [di], 0
    mov si, line_buffer
    call loader_text
    ret

; Copies the zero-terminated string at SI to DI (without its zero).
copy_string:
    lodsb
    test al, al
    jz .done
    stosb
    jmp copy_string
.done:
    ret

; The 11-character directory name at SI as NAME.EXT at DI.
copy_name:
    push cx
    mov cx, 8
.base:
    lodsb
    cmp al, ' '
    je .skip
    stosb
.skip:
    loop .base
    mov al, '.'
    stosb
    mov cx, 3
.extension:
    lodsb
    cmp al, ' '
    je .skip_extension
    stosb
.skip_extension:
    loop .extension
    pop cx
    ret

; AL in decimal at DI.
decimal:
    push bx
    xor ah, ah
    mov bl, 10
    xor cx, cx
.digit:
    div bl
    push ax
    inc cx
    xor ah, ah
    test al, al
    jnz .digit
.put:
    pop ax
    mov al, ah
    add al, '0'
    stosb
    loop .put
    pop bx
    ret

; AX = the two hexadecimal digits of AL, the first in AL.
hex_byte:
    mov ah, al
    shr al, 4
    and ah, 0x0F
    add ax, 0x3030
    cmp al, '9'
    jbe .low
    add al, 7
.low:
    cmp ah, '9'
    jbe .done
    add ah, 7
.done:
    ret

halt_with_key:
    mov si, press_key_text
    call loader_text
    xor ah, ah
    int 0x16
    int 0x19

; ---------------------------------------------------------------------------------------
; Data.

config_name:        db "DRAVBOOTCFG"
test_option:        db "!test"
shutdown_text:      db "Shutdown", 0
announce_text:      db "DRAVBOOT: ", 0
statuses_text:      db "DRAVBOOT: exit statuses: ", 0
press_key_text:     db "Press a key to start again.", 13, 10, 0
ctrl_c_text:        db "^C", 13, 10, 0
disk_error_text:    db "DRAVBOOT: disk error.", 13, 10, 0
no_config_text:     db "DRAVBOOT: no program named in DRAVBOOT.CFG.", 13, 10, 0
not_found_text:     db "DRAVBOOT: the program is not on this disk.", 13, 10, 0
not_mz_text:        db "DRAVBOOT: the program is not an MZ executable.", 13, 10, 0
no_memory_text:     db "DRAVBOOT: too little memory for the program.", 13, 10, 0
not_served_text:    db "DRAVBOOT: INT 21h AH="
not_served_number:  db "00h is not served here.", 13, 10, 0

drive:              db 0
test_mode:          db 0
at_line_start:      db 1
not_served_named:   db 0
sectors_per_cluster: db 0
sectors_per_track:  dw 0
head_count:         dw 0
reserved_sectors:   dw 0
sectors_per_fat:    dw 0
root_entries:       dw 0
root_start:         dw 0
root_sectors:       dw 0
data_start:         dw 0
config_length:      dw 0
memory_top:         dw 0

program_count:      db 0
current:            db 0
ended_status:       db 0
irq13_count:        db 0            ; right after ended_status: the end's frame
irq13_chain:        dd 0
current_name:       dw 0
program_names:      times MAX_PROGRAMS * 11 db 0
program_tails:      times MAX_PROGRAMS dw 0
program_tail_lengths: times MAX_PROGRAMS dw 0
statuses:           times MAX_PROGRAMS db 0xFF

image_paragraphs:   dw 0
minimum_paragraphs: dw 0
block_paragraphs:   dw 0
program_cs:         dw 0
program_ip:         dw 0
program_ss:         dw 0
program_sp:         dw 0
loader_sp:          dw 0

MAX_BLOCKS equ 8
allocated_count:    dw 0
allocated:          times MAX_BLOCKS dd 0   ; segment, paragraphs (0: freed)

line_buffer:        times 160 db 0

; The build holds the file (code and data) to IVT_SAVE bytes: the buffers come after it.
