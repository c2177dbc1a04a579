# Quintaro - a dice game. MIT licence, see LICENSE.
#
# A speech server for orca that writes each utterance, one a line, to the file named by
# QUINTARO_SPEECH_FILE instead of speaking it. Orca is told to use it in its settings
# ("speechServerFactory": "OrcaSpeech", with this folder on PYTHONPATH); it then needs no
# speech-dispatcher, no synthesizer and no sound device, and what orca decides to say is
# all there is in the file.
import os

from orca import speechserver


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "Quintaro test speech"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    @staticmethod
    def shutdownActiveServers():
        pass

    def __init__(self):
        super().__init__()
        self._out = open(os.environ["QUINTARO_SPEECH_FILE"], "a", encoding="utf-8")

    def _say(self, text):
        text = " ".join(str(text).split())
        if text:
            self._out.write(text + "\n")
            self._out.flush()

    def getInfo(self):
        return [self.getFactoryName(), "file"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            self._say(text)

    def speakCharacter(self, character, acss=None):
        self._say(character)

    def speakKeyEvent(self, event, acss=None):
        pass

    def sayAll(self, utteranceIterator, progressCallback):
        for context, acss in utteranceIterator:
            self._say(context.utterance)
