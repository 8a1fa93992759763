#pragma once

// For benchmarks that time a run on a given number of threads.

#include "clip3d/clip_faces.h"

// Sets the threads a run cuts its faces on (0: all cores) for as long as it lives.
class ThreadsForRun {
  public:
    explicit ThreadsForRun(int threads) : m_Saved(GetFaceThreads()) {
        FaceThreads how = m_Saved;
        how.threads = threads;
        SetFaceThreads(how);
    }
    ThreadsForRun(const ThreadsForRun&) = delete;
    ThreadsForRun& operator=(const ThreadsForRun&) = delete;
    ~ThreadsForRun() { SetFaceThreads(m_Saved); }

  private:
    FaceThreads m_Saved;
};
