"""A small X program that pastes: a window titled "Paste target" whose Ctrl+V reads the clipboard as
any program's paste does (a request from its own window, while it holds the input focus) and
prints one line per paste: "text <the text, escaped>" or "refused" when the owner gave none."""

import sys
import tkinter


def paste(event):
    try:
        text = event.widget.clipboard_get(type="UTF8_STRING")
        print("text " + text.encode("unicode_escape").decode("ascii"), flush=True)
    except tkinter.TclError:
        print("refused", flush=True)
    return "break"


root = tkinter.Tk()
root.title("Paste target")
root.geometry("300x60+600+0")
field = tkinter.Entry(root)
field.pack(fill="both", expand=True)
field.bind("<Control-v>", paste)
field.focus_set()
print("ready", flush=True)
root.mainloop()
