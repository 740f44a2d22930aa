[playlist]
NumberOfEntries=3
File1=http://radio.invalid:8000/stream
File1234567890=mms://radio.invalid/a
	File00002=rtsp://radio.invalid/b
File3=song.ogg
