; The floppy's boot sector: a FAT12 volume's first sector that finds DRAVBOOT.SYS in the
; root directory, loads it cluster by cluster along the FAT to 0800:0000 and jumps there
; with DL the drive the BIOS booted from. mformat -B keeps this code and writes the
; disk's own geometry into the parameter block below, from which every address is
; computed; sectors are 512 bytes, as on every PC floppy.
;
; Memory: the root directory is read to 0000:0500, the FAT after it; the stack lies below
; 0000:7C00. The loader may use all of that once it runs.
bits 16
org 0x7C00

ROOT_BUFFER equ 0x0500
LOADER_SEGMENT equ 0x0800

    jmp short start
    nop
oem_name:           db "DRAVBOOT"
bytes_per_sector:   dw 512
sectors_per_cluster: db 1
reserved_sectors:   dw 1
fat_count:          db 2
root_entries:       dw 224
total_sectors:      dw 2880
media:              db 0xF0
sectors_per_fat:    dw 9
sectors_per_track:  dw 18
head_count:         dw 2
hidden_sectors:     dd 0
total_sectors_32:   dd 0
drive_number:       db 0
                    db 0
boot_signature:     db 0x29
volume_serial:      dd 0
volume_label:       db "DRAVBOOT   "
file_system:        db "FAT12   "

start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x7C00
    sti
    cld
    mov [drive_number], dl
    ; The root directory's first sector and its length; the data area follows it.
    mov al, [fat_count]
    cbw
    mul word [sectors_per_fat]
    add ax, [reserved_sectors]
    mov [root_start], ax
    mov cx, [root_entries]
    shr cx, 4                       ; 16 entries to a sector
    add ax, cx
    mov [data_start], ax
    ; The root directory, then the FAT after it.
    mov ax, [root_start]
    mov bx, ROOT_BUFFER >> 4
    call read_sectors
    mov [fat_segment], bx
    mov ax, [reserved_sectors]
    mov cx, [sectors_per_fat]
    call read_sectors
    ; The loader's entry.
    push ds
    pop es
    mov di, ROOT_BUFFER
    mov dx, [root_entries]
.find:
    mov si, loader_name
    mov cx, 11
    push di
    repe cmpsb
    pop di
    je .found
    add di, 32
    dec dx
    jnz .find
    mov si, no_loader_text
    jmp fail
.found:
    mov si, [di + 26]               ; the first cluster
    mov bx, LOADER_SEGMENT
.cluster:
    mov ax, si
    sub ax, 2
    xor ch, ch
    mov cl, [sectors_per_cluster]
    mul cx
    add ax, [data_start]
    call read_sectors
    ; The next cluster: 12 bits at one and a half bytes per cluster.
    mov ax, si
    shr ax, 1
    pushf                           ; the shift's carry: the cluster is odd
    add si, ax
    push ds
    mov ds, [fat_segment]
    mov ax, [si]
    pop ds
    popf
    jnc .even
    shr ax, 4
.even:
    and ax, 0x0FFF
    mov si, ax
    cmp ax, 0x0FF8
    jb .cluster
    mov dl, [drive_number]
    jmp LOADER_SEGMENT:0

; Reads CX sectors from AX (a sector number from the start of the disk) to BX:0, one at a
; time; BX ends past them, AX at the next sector.
read_sectors:
    push ax
    push cx
    mov es, bx
    mov di, 4                       ; tries
.retry:
    push ax
    xor dx, dx
    div word [sectors_per_track]
    mov cl, dl
    inc cl                          ; sector, from 1
    xor dx, dx
    div word [head_count]
    mov dh, dl                      ; head
    mov ch, al                      ; cylinder (a floppy's fit in 8 bits)
    mov dl, [drive_number]
    xor bx, bx
    mov ax, 0x0201
    int 0x13
    pop ax
    jnc .done
    dec di
    jz .error
    xor ah, ah                      ; reset the drive, then try again
    int 0x13
    jmp .retry
.done:
    mov bx, es
    add bx, 512 >> 4
    pop cx
    pop ax
    inc ax
    loop read_sectors
    ret
.error:
    mov si, disk_error_text

; Prints the text at SI, waits for a key and asks the BIOS for another boot.
fail:
    lodsb
    test al, al
    jz .wait
    mov ah, 0x0E
    xor bx, bx
    int 0x10
    jmp fail
.wait:
    xor ah, ah
    int 0x16
    int 0x19

loader_name:        db "DRAVBOOTSYS"
no_loader_text:     db "No DRAVBOOT.SYS on this disk. Press a key.", 0
disk_error_text:    db "Disk error. Press a key.", 0

root_start:         dw 0
data_start:         dw 0
fat_segment:        dw 0

    times 510 - ($ - $$) db 0
    dw 0xAA55
